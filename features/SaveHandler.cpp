#include "features/SaveHandler.h"

#include "features/AvatarCapture.h"
#include "features/Messages.h"
#include "platform/DateTimeText.h"
#include "platform/RunTime.h"

#include <QDir>
#include <QStandardPaths>

namespace pelomir {

SaveHandler::SaveHandler(RunTime& runTime)
    : m_runTime(runTime),
      m_fallback(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {}

QString SaveHandler::savedFileName(const QString& directory, const QDateTime& moment) {
    return RunTime::joinTexts({directory, QDir::separator(), QStringLiteral("Kwent"),
                               dateTimeText(moment), QStringLiteral(".jpg")});
}

QString SaveHandler::targetDirectory() const {
    const QString runDirectory = m_runTime.runDirectory();
    // At the root the run directory is empty, and the root itself is meant.
    const QString probe = runDirectory.isEmpty() ? QDir::rootPath() : runDirectory;
    if (SafeFileWriter::isDirectoryWritable(probe)) {
        return runDirectory;
    }
    if (!m_fallback.isEmpty() && QDir().mkpath(m_fallback) &&
        SafeFileWriter::isDirectoryWritable(m_fallback)) {
        return QDir::toNativeSeparators(m_fallback);
    }
    return runDirectory;
}

void SaveHandler::save() {
    // The picture is taken first, so no message box is ever part of it.
    const QImage shot = captureAvatar(m_runTime);
    const QString directory = targetDirectory();
    const QString fileName = savedFileName(directory, m_runTime.currentTime());
    const QByteArray jpeg = avatarJpeg(shot);
    const WriteOutcome outcome = jpeg.isEmpty()
                                     ? WriteOutcome{false, QStringLiteral("无法生成图片")}
                                     : m_writer.write(fileName, jpeg);
    if (!outcome.ok) {
        m_runTime.messageBox(messages::saveFailed(fileName, outcome.reason), mb::IconWarning,
                             messages::SaveFailedTitle);
        return;
    }
    m_runTime.messageBox(messages::savedTo(directory), mb::Ok, messages::SaveTitle);
}

} // namespace pelomir
