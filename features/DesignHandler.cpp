/*
 * Carries a design between a file and the document, with the file work on a worker and the
 * document touched only on this object's thread. A save goes from saveDesign() through the worker
 * to written(); an open goes from openPath() through the worker to arrived(), which hands the
 * content to the editor. Both results come back through the courier. busy() covers both
 * directions, so a save and an open never start over each other. readDesignInto() is the same
 * reading done in one go on the calling thread, without dialogs or signals.
 */
#include "features/DesignHandler.h"

#include "features/BackgroundWork.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/os/BoundedFileReader.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace pelomir {

namespace {

// An empty answer means the bytes were read; callers test for that and not for the outcome itself.
QString readProblemOf(const QString& path, BoundedFileReader::Outcome outcome) {
    using Outcome = BoundedFileReader::Outcome;
    switch (outcome) {
    case Outcome::Ok:
        return {};
    case Outcome::Empty:
        return messages::fileEmpty(path);
    case Outcome::TooLarge:
        return messages::designTooLarge(path, DesignFile::kMaxFileBytes);
    case Outcome::Refused:
    case Outcome::Unreadable:
        // Both end in the general message below the switch.
        break;
    }
    return messages::fileUnreadable(path);
}

// Empty for None, as in readProblemOf(), so that arrived() can treat both kinds of problem alike.
QString problemText(const QString& path, DesignFile::Problem problem) {
    using Problem = DesignFile::Problem;
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::Newer:
        return messages::designNewer(path);
    case Problem::Mismatch:
        return messages::designMismatch(path);
    case Problem::TooLarge:
        return messages::designTooLarge(path, DesignFile::kMaxContentBytes);
    case Problem::NotADesign:
        return messages::notADesign(path);
    case Problem::Damaged:
        break;
    }
    return messages::designDamaged(path);
}

} // namespace

QString readDesignInto(const QString& path, AvatarDocument& document) {
    // The limit is given to the reader, so a file over it comes back as TooLarge and is never
    // parsed.
    const BoundedFileReader::Result file = BoundedFileReader::read(path, DesignFile::kMaxFileBytes);
    const QString readProblem = readProblemOf(path, file.outcome);
    if (!readProblem.isEmpty()) {
        return readProblem;
    }
    const DesignFile::Read read = DesignFile::read(file.bytes, document.boxSize());
    if (read.problem != DesignFile::Problem::None) {
        return problemText(path, read.problem);
    }
    // Reached only once both checks have passed, which is what keeps the document unchanged on a
    // refusal.
    read.made().applyTo(document);
    return {};
}

DesignHandler::DesignHandler(AvatarDocument& document, EditController& editor, Prompts& prompts)
    : QObject(nullptr), m_document(document), m_editor(editor), m_prompts(prompts),
      m_picturesFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
      m_courier(ResultCourier::to(this)) {}

DesignHandler::~DesignHandler() {
    // Work still running holds a bare pointer to this object but uses it only in what the courier
    // delivers, so deliveries have to stop before the members go.
    m_courier->forget();
}

// The folder last saved to or opened from while it is there, else the Pictures folder.
QString DesignHandler::folder() const {
    // Looked up for each dialog, since the folder may have been removed or unmounted since it was
    // last used.
    const bool lastThere = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir();
    return lastThere ? m_lastFolder : folderOrHome(m_picturesFolder);
}

FileRequest DesignHandler::saveRequest() const {
    FileRequest request;
    request.name = QStringLiteral("DesignSaveDialog");
    request.title = messages::SaveDesignTitle;
    request.directory = folder();
    request.fileName = writtenName(secondNow(m_clock), DesignFile::kSuffix);
    request.nameFilters = {messages::DesignFilter};
    // A save may name a file that is not there yet.
    request.mustExist = false;
    request.defaultSuffix = DesignFile::kSuffix;
    return request;
}

FileRequest DesignHandler::openRequest() const {
    FileRequest request;
    request.name = QStringLiteral("DesignOpenDialog");
    request.title = messages::OpenDesignTitle;
    request.directory = folder();
    request.nameFilters = {messages::DesignFilter, messages::AllFilesFilter};
    return request;
}

// A name the dialog gave with the ending was asked about if it was there; without it, it gets
// the ending and takes nothing that is there.
DesignHandler::Target DesignHandler::targetOf(const QString& chosen) {
    // The case of the ending does not matter: "cat.PELOMIR" is kept as it is. Only the part after
    // the last dot counts, so "cat.v2" becomes "cat.v2.pelomir". The identity is taken here, right
    // after the dialog, so that the writer can be told which file the user agreed to replace.
    if (QFileInfo(chosen).suffix().compare(DesignFile::kSuffix, Qt::CaseInsensitive) == 0) {
        return {chosen, fs::identityOf(chosen)};
    }
    return {chosen + QLatin1Char('.') + DesignFile::kSuffix, std::nullopt};
}

void DesignHandler::saveDesign() {
    if (busy()) {
        return;
    }
    const std::optional<QString> chosen = m_prompts.saveFile(saveRequest());
    // A dismissed dialog still ends in saved(false), so whoever waits for the save hears of it.
    // The busy case above emits nothing.
    if (!chosen) {
        return Q_EMIT saved(false);
    }
    const Target target = targetOf(*chosen);
    m_writing = true;
    // Content, box size, writer and target are captured by value on this thread. The worker never
    // reads m_document, so the user can go on editing during the write.
    runInBackground(
        [courier = m_courier, writer = m_writer, target, content = DesignContent::of(m_document),
         box = m_document.boxSize(), this] {
            const QByteArray bytes = DesignFile::write(content, box);
            // Empty bytes mean the design could not be made; the writer is then not called and
            // nothing on disk changes.
            const WriteOutcome outcome =
                bytes.isEmpty() ? WriteOutcome{false, messages::PictureNotMade, {}, false}
                                : writer.writeChosen(target.path, bytes, target.asked);
            courier->deliver([this, target, outcome] { written(target, outcome); });
        },
        Ending::Finish);
}

void DesignHandler::written(const Target& target, const WriteOutcome& outcome) {
    // Cleared before any message or signal, so that a slot on saved() already finds busy() false
    // and can start the next save or open.
    m_writing = false;
    if (!outcome.ok) {
        m_prompts.message(messages::designNotSaved(target.path, outcome.reason),
                          MessageKind::Failure, messages::DesignNotSavedTitle);
        return Q_EMIT saved(false);
    }
    m_lastFolder = QFileInfo(outcome.path).absolutePath();
    QString text = messages::savedTo(folderOf(outcome.path), QFileInfo(outcome.path).fileName());
    // The writer may have used another name than the one asked for. The notice then gives the real
    // path and adds that the wanted name was taken.
    if (outcome.path != target.path) {
        text += QStringLiteral("\n\n") +
                messages::nameTakenMeanwhile(QFileInfo(target.path).fileName());
    }
    showWritten(m_prompts, text, messages::DesignSavedTitle, outcome.path);
    Q_EMIT saved(true);
}

void DesignHandler::openDesign() {
    if (busy()) {
        return;
    }
    if (const std::optional<QString> chosen = m_prompts.openFile(openRequest())) {
        openPath(*chosen);
    }
}

// Checks busy() itself because it is also called directly, without openDesign().
void DesignHandler::openPath(const QString& path) {
    if (busy()) {
        return;
    }
    m_reading = true;
    // Numbers this read. If read 1 is cancelled and read 2 begins, the late result of 1 no longer
    // matches the count of 2 and is dropped.
    const int reading = ++m_readCount;
    Q_EMIT busyChanged(true);
    runInBackground([courier = m_courier, path, reading, box = m_document.boxSize(), this] {
        const QFileInfo info(path);
        // A path that exists but is no regular file, such as a folder, is not opened; the default
        // Result stands in for it. A missing path still goes to the reader, which reports it.
        const BoundedFileReader::Result file =
            info.exists() && !info.isFile()
                ? BoundedFileReader::Result{}
                : BoundedFileReader::read(path, DesignFile::kMaxFileBytes);
        const QString readProblem = readProblemOf(path, file.outcome);
        // After a failed read this is a default Read, whose problem is None. Only readProblem
        // tells the failure, so arrived() must look at that first.
        const DesignFile::Read read =
            readProblem.isEmpty() ? DesignFile::read(file.bytes, box) : DesignFile::Read{};
        courier->deliver([this, path, reading, read, readProblem] {
            arrived(path, reading, read, readProblem);
        });
    });
}

void DesignHandler::arrived(const QString& path, int reading, const DesignFile::Read& read,
                            const QString& readProblem) {
    // Both tests are needed: cancel() leaves the count alone, so a cancelled read with no
    // successor is caught by m_reading, and one with a successor by the number.
    if (reading != m_readCount || !m_reading) {
        return; // cancelled
    }
    // Ends the busy state before the message or the change of document, on success and failure
    // alike.
    endReading();
    const QString problem = readProblem.isEmpty() ? problemText(path, read.problem) : readProblem;
    if (!problem.isEmpty()) {
        m_prompts.message(problem, MessageKind::Failure, messages::DesignFailedTitle);
        return;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    // Goes through the editor and not straight to the document, unlike readDesignInto().
    m_editor.openDesign(read.made());
    Q_EMIT opened();
}

// The worker is not stopped; it runs to its end and arrived() drops what it brings. A save under
// way is not affected.
void DesignHandler::cancel() {
    if (m_reading) {
        endReading();
    }
}

void DesignHandler::endReading() {
    m_reading = false;
    Q_EMIT busyChanged(false);
}

} // namespace pelomir
