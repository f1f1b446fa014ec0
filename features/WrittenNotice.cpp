/*
 * Gives what a save or an export needs around the writing itself: a name made from the clock's
 * moment, a folder to propose and, afterwards, a notice of where the file went.
 */
#include "features/WrittenNotice.h"

#include "features/Messages.h"
#include "platform/os/DateTimeText.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>

namespace pelomir {

QDateTime secondNow(const Clock& clock) {
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    // Cuts the milliseconds off and does not round: 12:00:05.730 becomes 12:00:05.000.
    return now.addMSecs(-now.time().msec());
}

QString writtenName(const QDateTime& moment, const QString& ending) {
    return QStringLiteral("Kwent") + dateTimeText(moment) + QLatin1Char('.') + ending;
}

QString folderOrHome(const QString& folder) {
    // A file's path or a folder since deleted also falls back to home.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString folderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

void showWritten(Prompts& prompts, const QString& text, const QString& title, const QString& path) {
    const int pressed =
        prompts.choice(text, title, {messages::OpenFolderButton, messages::OkButton});
    const QString folder = folderOf(path);
    // Index 0 is the first button listed; any other result opens nothing.
    if (pressed == 0 && !prompts.openFolder(folder)) {
        prompts.message(messages::folderNotOpened(folder), MessageKind::Failure, title);
    }
}

} // namespace pelomir
