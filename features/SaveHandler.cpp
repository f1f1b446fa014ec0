#include "features/SaveHandler.h"

#include "features/AvatarCapture.h"
#include "features/EditorView.h"
#include "features/Messages.h"
#include "features/WrittenNotice.h"
#include "platform/os/RunDirectory.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelomir {

namespace {

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

SaveHandler::SaveHandler(const AvatarDocument& document, const EditorView& view, Prompts& prompts,
                         QString runDirectory)
    : m_document(document), m_view(view), m_prompts(prompts),
      m_runDirectory(std::move(runDirectory)),
      m_fallback(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
      m_installed(isInstalledIn(m_runDirectory)) {}

QString SaveHandler::savedFileName(const QString& directory, const QDateTime& moment) {
    return directory + QDir::separator() + writtenName(moment, QStringLiteral("jpg"));
}

// Empty when there is no such folder to use: one at the file system's root
// is what a missing home folder gives, and none is made there.
QString SaveHandler::fallbackDirectory() const {
    const QString folder = QDir::cleanPath(m_fallback);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        return {};
    }
    const QFileInfo info(folder);
    const QDir parent = info.absoluteDir();
    if (QDir(folder).isRoot() || parent.isRoot()) {
        return {};
    }
    if (!info.exists() && parent.exists()) {
        parent.mkdir(info.fileName()); // a failure shows when the file is written
    }
    return QDir::toNativeSeparators(folder);
}

void SaveHandler::save() {
    // The picture is taken first, so no message box is ever part of it.
    const QImage shot = captureAvatar(m_document, m_view.screenLook());
    const QDateTime moment = secondNow(m_clock);
    const QByteArray jpeg = avatarJpeg(shot);
    // Without a Pictures folder, an installed program tries its own folder as any other.
    if (const QString pictures = m_installed ? fallbackDirectory() : QString();
        !pictures.isEmpty()) {
        saveInPictures(pictures, jpeg, moment);
        return;
    }
    const QString runDirectory = m_runDirectory;
    const QString fileName = savedFileName(runDirectory, moment);
    const WriteOutcome outcome = write(fileName, jpeg);
    if (outcome.ok) {
        showSaved(messages::savedTo(runDirectory, nameOf(outcome.path)), outcome.path);
    } else if (outcome.folderUnusable) {
        saveInstead(fileName, outcome, jpeg, moment);
    } else {
        m_prompts.message(messages::saveFailed(fileName, outcome.reason), mb::IconWarning,
                          messages::SaveFailedTitle);
    }
}

WriteOutcome SaveHandler::write(const QString& fileName, const QByteArray& jpeg) {
    return jpeg.isEmpty() ? WriteOutcome{false, pictureNotMadeReason(), {}, false}
                          : m_writer.write(fileName, jpeg);
}

void SaveHandler::saveInPictures(const QString& folder, const QByteArray& jpeg,
                                 const QDateTime& moment) {
    const QString fileName = savedFileName(folder, moment);
    const WriteOutcome outcome = write(fileName, jpeg);
    if (outcome.ok) {
        showSaved(messages::savedInPictures(folder, nameOf(outcome.path)), outcome.path);
        return;
    }
    m_prompts.message(messages::saveFailed(fileName, outcome.reason), mb::IconWarning,
                      messages::SaveFailedTitle);
}

void SaveHandler::saveInstead(const QString& fileName, const WriteOutcome& failed,
                              const QByteArray& jpeg, const QDateTime& moment) {
    const QString folder = fallbackDirectory();
    if (QDir::cleanPath(folder) == QFileInfo(fileName).absolutePath()) { // no other folder
        m_prompts.message(messages::saveFailed(fileName, failed.reason), mb::IconWarning,
                          messages::SaveFailedTitle);
        return;
    }
    if (folder.isEmpty()) {
        m_prompts.message(messages::nowhereToSave(fileName, failed.reason), mb::IconWarning,
                          messages::SaveFailedTitle);
        return;
    }
    const QString fallbackName = savedFileName(folder, moment);
    const WriteOutcome outcome = m_writer.write(fallbackName, jpeg);
    if (outcome.ok) {
        showSaved(
            messages::savedInstead(folder, nameOf(outcome.path), m_runDirectory, failed.reason),
            outcome.path);
        return;
    }
    m_prompts.message(
        messages::saveFailedTwice(fileName, failed.reason, fallbackName, outcome.reason),
        mb::IconWarning, messages::SaveFailedTitle);
}

void SaveHandler::showSaved(const QString& text, const QString& path) {
    showWritten(m_prompts, text, messages::SaveTitle, path);
}

} // namespace pelomir
