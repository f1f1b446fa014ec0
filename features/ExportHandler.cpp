/*
 * Runs one avatar export from the first dialog to the file on disk. exportAvatar() asks for the
 * size and shape, then for a name that targetOf() turns into a path and format. It then writes
 * from the live document or, for a downloaded avatar, has fetchLarge() wait for a bigger picture
 * and write from a copy. m_busy is set only during that wait. The last choice and folder are kept
 * as proposals for the next export.
 */
#include "features/ExportHandler.h"

#include "features/AvatarDocument.h"
#include "features/AvatarRequest.h"
#include "features/DownloadHandler.h"
#include "features/Messages.h"
#include "features/WrittenNotice.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace pelomir {

namespace {

// The document as it is now, apart from the window, to draw once a large picture comes.
std::shared_ptr<AvatarDocument> copyOf(const AvatarDocument& document) {
    // The corner at 0, 0 is only a start: setIconPlace() below sets where the icon sits. The
    // pictures are shared, not duplicated, so the copy is cheap, and edits made while the download
    // runs do not reach the export.
    auto copy = std::make_shared<AvatarDocument>(document.boxSize(),
                                                 QRect(QPoint(0, 0), document.iconBaseSize()));
    copy->setPicture(Layer::Avatar, document.picture(Layer::Avatar));
    copy->setPicture(Layer::Icon, document.picture(Layer::Icon));
    copy->setFraming(document.framing());
    copy->setIconPlace(document.iconPlace());
    return copy;
}

} // namespace

// The three arguments are kept as references and must outlive the handler. It has no QObject
// parent, so whoever creates it must also destroy it.
ExportHandler::ExportHandler(const AvatarDocument& document, Prompts& prompts,
                             DownloadHandler& download)
    : QObject(nullptr), m_document(document), m_prompts(prompts), m_download(download),
      m_picturesFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)) {}

QString ExportHandler::exportFileName(const QDateTime& moment) {
    return writtenName(moment, QStringLiteral("png"));
}

ExportRequest ExportHandler::optionsRequest() const {
    ExportRequest request;
    request.title = messages::ExportTitle;
    request.sizeLabel = messages::ExportSizeLabel;
    request.sideTexts = messages::ExportSideTexts;
    request.roundText = messages::ExportRoundCheck;
    request.roundNote = messages::ExportRoundNote;
    request.nextButton = messages::NextButton;
    request.cancelButton = messages::CancelButton;
    request.proposed = m_lastChoice;
    return request;
}

// In the folder last exported to while it is there, else in the Pictures folder (the home
// folder when there is none); transparent corners only as a PNG.
FileRequest ExportHandler::fileRequest(const ExportChoice& choice) const {
    FileRequest request;
    request.name = QStringLiteral("ExportFileDialog");
    request.title = messages::ExportTitle;
    // The folder is looked up each time, as it may have been removed since the last export.
    const bool lastThere = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir();
    request.directory = lastThere ? m_lastFolder : folderOrHome(m_picturesFolder);
    request.fileName = exportFileName(secondNow(m_clock));
    request.nameFilters = choice.round ? QStringList{messages::PngFilter}
                                       : QStringList{messages::PngFilter, messages::JpegFilter};
    request.mustExist = false;
    request.defaultSuffix = QStringLiteral("png");
    return request;
}

// A name without an ending gets ".png", and then takes nothing that is there, as the dialog
// did not ask about that name.
std::optional<ExportHandler::Target> ExportHandler::targetOf(const QString& chosen) {
    // "me" becomes "me.png" with replace off, while "me.v2" has the ending "v2" and is refused
    // below with a message.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        return Target{chosen + QStringLiteral(".png"), ExportFormat::Png, false};
    }
    if (const std::optional<ExportFormat> format = exportFormatOf(chosen)) {
        return Target{chosen, *format, true};
    }
    m_prompts.message(messages::exportFormatUnknown(chosen), mb::IconWarning,
                      messages::ExportFailedTitle);
    return std::nullopt;
}

void ExportHandler::exportAvatar() {
    // A call during the wait, or while the download is busy with something else, is dropped
    // without a finished() signal.
    if (m_busy || m_download.busy()) {
        return;
    }
    const std::optional<ExportChoice> choice = m_prompts.exportOptions(optionsRequest());
    if (!choice) {
        return end(false);
    }
    // Kept before the save dialog opens, so cancelling there still proposes this size and shape
    // next time.
    m_lastChoice = *choice;
    const std::optional<QString> chosen = m_prompts.saveFile(fileRequest(*choice));
    // Empty both when the dialog was cancelled and when the ending was refused; targetOf() has
    // then already told the user.
    const std::optional<Target> target = chosen ? targetOf(*chosen) : std::nullopt;
    if (!target) {
        return end(false);
    }
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    // Only a picture with an avatar number can be fetched again. Any other picture, or no avatar
    // at all, is written at once from the live document.
    if (avatar && !avatar->avatarNumber().isEmpty()) {
        fetchLarge(avatar->avatarNumber(), copyOf(m_document), *choice, *target);
    } else {
        write(m_document, *choice, *target);
    }
}

// The large picture takes the small one's place in a copy of the document, the framing kept
// (it is in fractions of the picture).
void ExportHandler::fetchLarge(const QString& number, std::shared_ptr<AvatarDocument> copy,
                               const ExportChoice& choice, const Target& target) {
    // The answer can come after the handler is destroyed; the QPointer is null by then. The choice
    // and target are captured by value, as the references point to locals of exportAvatar().
    QPointer<ExportHandler> self(this);
    const auto done = [self, copy, choice, target](const AvatarFetched& fetched) {
        if (!self) {
            return;
        }
        // Cleared before any prompt or finished(), so that whoever hears the signal can start
        // another export.
        self->m_busy = false;
        if (fetched.picture) {
            // Without a picture, an empty problem means cancelled and is tested first, so nothing
            // is asked. Otherwise button 0 goes on with the small picture still in the copy, and
            // any other answer ends the export.
            copy->setPicture(Layer::Avatar, fetched.picture);
        } else if (fetched.problem.isEmpty() || // cancelled
                   self->m_prompts.choice(messages::largeAvatarFailed(fetched.problem),
                                          messages::LargeAvatarFailedTitle,
                                          {messages::SmallPictureButton, messages::CancelButton}) !=
                       0) {
            return self->end(false);
        }
        self->write(*copy, choice, target);
    };
    // When fetch() returns false the export ends here, so that finished() is still sent.
    m_busy = m_download.fetch(number, avatar::kLargestSide, done);
    if (!m_busy) {
        end(false);
    }
}

void ExportHandler::write(const AvatarDocument& document, const ExportChoice& choice,
                          const Target& target) {
    const QByteArray bytes =
        encodeExport(exportImage(document, choice.side, choice.round), target.format);
    // Failed encoding is put in the form of a failed write, so both share the message below. A
    // confirmed name is written over; a name that got its ending here goes through write()
    // instead.
    const WriteOutcome outcome = bytes.isEmpty()
                                     ? WriteOutcome{false, messages::PictureNotMade, {}, false}
                                 : target.replace ? m_writer.writeOver(target.path, bytes)
                                                  : m_writer.write(target.path, bytes);
    if (!outcome.ok) {
        m_prompts.message(messages::exportFailed(target.path, outcome.reason), mb::IconWarning,
                          messages::ExportFailedTitle);
        return end(false);
    }
    // Remembered only after a successful write, and taken from the path the writer reports rather
    // than the one asked for.
    m_lastFolder = QFileInfo(outcome.path).absolutePath();
    showWritten(m_prompts,
                messages::savedTo(folderOf(outcome.path), QFileInfo(outcome.path).fileName()),
                messages::ExportedTitle, outcome.path);
    end(true);
}

void ExportHandler::end(bool written) {
    Q_EMIT finished(written);
}

} // namespace pelomir
