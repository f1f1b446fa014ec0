#include "features/SaveHandler.h"

#include "features/AvatarCapture.h"
#include "features/BackgroundWork.h"
#include "features/EditorView.h"
#include "features/Messages.h"
#include "features/WrittenNotice.h"
#include "platform/os/LogCategories.h"
#include "platform/os/RunDirectory.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelomir {

// What the worker needs: it reads nothing of the window.
struct SaveJob {
    QImage shot;
    QDateTime moment;
    QString runDirectory;
    QString fallback;
    bool installed = false; // saves into the Pictures folder first
    SafeFileWriter writer;
};

// The message a save ends with.
struct SaveShown {
    bool saved = false;
    QString text;
    QString path; // the file written, when saved
};

namespace {

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

SaveShown failed(const QString& text) {
    return {false, text, {}};
}

// Empty when there is no such folder to use: one at the file system's root
// is what a missing home folder gives, and none is made there.
QString fallbackFolder(const QString& fallback) {
    const QString folder = QDir::cleanPath(fallback);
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

SaveShown saveInstead(const SaveJob& job, const QString& fileName, const WriteOutcome& first,
                      const QByteArray& jpeg) {
    const QString folder = fallbackFolder(job.fallback);
    if (QDir::cleanPath(folder) == QFileInfo(fileName).absolutePath()) { // no other folder
        return failed(messages::saveFailed(fileName, first.reason));
    }
    if (folder.isEmpty()) {
        return failed(messages::nowhereToSave(fileName, first.reason));
    }
    const QString fallbackName = SaveHandler::savedFileName(folder, job.moment);
    const WriteOutcome outcome = job.writer.write(fallbackName, jpeg);
    if (outcome.ok) {
        return {
            true,
            messages::savedInstead(folder, nameOf(outcome.path), job.runDirectory, first.reason),
            outcome.path};
    }
    return failed(messages::saveFailedTwice(fileName, first.reason, fallbackName, outcome.reason));
}

SaveShown saveInPictures(const SaveJob& job, const QString& folder, const QByteArray& jpeg) {
    const QString fileName = SaveHandler::savedFileName(folder, job.moment);
    const WriteOutcome outcome = job.writer.write(fileName, jpeg);
    if (outcome.ok) {
        return {true, messages::savedInPictures(folder, nameOf(outcome.path)), outcome.path};
    }
    return failed(messages::saveFailed(fileName, outcome.reason));
}

// Runs on the worker.
SaveShown encodeAndWrite(const SaveJob& job) {
    const QString fileName = SaveHandler::savedFileName(job.runDirectory, job.moment);
    const QByteArray jpeg = avatarJpeg(job.shot);
    if (jpeg.isEmpty()) {
        return failed(messages::saveFailed(fileName, pictureNotMadeReason()));
    }
    // Without a Pictures folder, an installed program tries its own folder as any other.
    if (const QString pictures = job.installed ? fallbackFolder(job.fallback) : QString();
        !pictures.isEmpty()) {
        return saveInPictures(job, pictures, jpeg);
    }
    const WriteOutcome outcome = job.writer.write(fileName, jpeg);
    if (outcome.ok) {
        return {true, messages::savedTo(job.runDirectory, nameOf(outcome.path)), outcome.path};
    }
    if (outcome.folderUnusable) {
        return saveInstead(job, fileName, outcome, jpeg);
    }
    return failed(messages::saveFailed(fileName, outcome.reason));
}

} // namespace

SaveHandler::SaveHandler(const AvatarDocument& document, const EditorView& view, Prompts& prompts,
                         QString runDirectory)
    : m_document(document), m_view(view), m_prompts(prompts),
      m_runDirectory(std::move(runDirectory)),
      m_fallback(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
      m_installed(isInstalledIn(m_runDirectory)), m_courier(ResultCourier::to(this)) {}

SaveHandler::~SaveHandler() {
    m_courier->forget(); // a write still under way ends on its own, unheard
}

QString SaveHandler::savedFileName(const QString& directory, const QDateTime& moment) {
    return directory + QDir::separator() + writtenName(moment, QStringLiteral("jpg"));
}

bool SaveHandler::save() {
    if (m_busy) {
        return false;
    }
    // The picture is taken first, so no message box is ever part of it.
    SaveJob job{captureAvatar(m_document, m_view.screenLook()),
                secondNow(m_clock),
                m_runDirectory,
                m_fallback,
                m_installed,
                m_writer};
    setBusy(true);
    // The courier delivers only while this handler is there.
    runInBackground(
        [this, courier = m_courier, job = std::move(job)]() mutable {
            SaveShown shown = encodeAndWrite(job);
            job = {}; // the picture goes before the message waits on the window
            courier->deliver([this, shown = std::move(shown)] { finish(shown); });
        },
        Ending::Finish);
    return true;
}

void SaveHandler::finish(const SaveShown& shown) {
    setBusy(false);
    if (shown.saved) {
        showWritten(m_prompts, shown.text, messages::SaveTitle, shown.path);
    } else {
        qCWarning(logSave).noquote() << "save failed:" << shown.text;
        m_prompts.message(shown.text, MessageKind::Failure, messages::SaveFailedTitle);
    }
    Q_EMIT finished();
}

void SaveHandler::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT busyChanged(busy);
    }
}

} // namespace pelomir
