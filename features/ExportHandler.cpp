/*
 * Takes an export from the options dialog through the save dialog to a written file.
 * exportAvatar() runs both dialogs; a downloaded avatar then goes through fetchLarge(), which
 * swaps the large picture into a copy of the document, while another goes straight to write().
 * Still pictures are drawn before the worker starts, animations on it, and results come back
 * through the courier to written() or to the cancelled path. m_busy covers the download and
 * m_writing the worker, and either one blocks a new export. An export that gets past this check
 * finishes through end(), which emits finished().
 */
#include "features/ExportHandler.h"

#include "features/AnimationExport.h"
#include "features/AvatarCapture.h"
#include "features/AvatarDocument.h"
#include "features/AvatarRequest.h"
#include "features/BackgroundWork.h"
#include "features/DownloadHandler.h"
#include "features/ExportSharpness.h"
#include "features/Messages.h"
#include "features/WrittenNotice.h"
#include "platform/os/LogCategories.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace pelomir {

namespace {

// The document as it is now, apart from the window, to draw once a large picture comes.
std::shared_ptr<AvatarDocument> copyOf(const AvatarDocument& document) {
    // The icon's base rectangle starts at the origin because only its size matters here;
    // setIconPlace() below gives the position. The copy is shared so that the download's callback
    // can hold it while the user goes on editing the original.
    auto copy = std::make_shared<AvatarDocument>(document.boxSize(),
                                                 QRect(QPoint(0, 0), document.iconBaseSize()));
    copy->setPicture(Layer::Avatar, document.picture(Layer::Avatar));
    copy->setPicture(Layer::Icon, document.picture(Layer::Icon));
    copy->setFraming(document.framing());
    copy->setIconPlace(document.iconPlace());
    copy->setStickers(document.stickers());
    return copy;
}

} // namespace

ExportHandler::ExportHandler(const AvatarDocument& document, Prompts& prompts,
                             DownloadHandler& download)
    : QObject(nullptr), m_document(document), m_prompts(prompts), m_download(download),
      m_picturesFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)),
      m_courier(ResultCourier::to(this)) {}

ExportHandler::~ExportHandler() {
    m_courier->forget(); // a write still under way ends on its own, unheard
    // The flag is shared with the worker's closure, so it may still be read there after this
    // handler is gone. It is null until an animation is first exported.
    if (m_cancel) {
        *m_cancel = true; // an animation's frames still to draw are not waited for
    }
}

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
    request.previewLabel = messages::ExportPreviewLabel;
    request.nextButton = messages::NextButton;
    request.cancelButton = messages::CancelButton;
    request.proposed = m_lastChoice;
    const AvatarDocument* document = &m_document;
    // The callbacks hold a pointer to the live document, not a copy, so the document must outlive
    // the dialog that calls them.
    request.preview = [document](const ExportChoice& choice, int side) {
        return exportImage(*document, side, choice.round);
    };
    // The expected size is worked out once, when the request is built, so the warning already
    // judges a downloaded avatar by the large picture although only the small one is held.
    request.warning = [document, large = largeAvatarSize()](const ExportChoice& choice) {
        return warningAt(*document, choice.side, large);
    };
    if (AnimationExport::moves(m_document)) {
        request.motionNote =
            messages::exportMotionNote(m_document.picture(Layer::Avatar)->animation().count());
    }
    return request;
}

QString ExportHandler::warningAt(const AvatarDocument& document, int side, QSize largeAvatar) {
    const std::vector<Enlarged> enlarged = enlargedAt(document, side, largeAvatar);
    if (enlarged.empty()) {
        return {};
    }
    QStringList lines;
    // Starts at the side asked for and drops to the lowest sharp side among the entries. With side
    // 640, an avatar sharp up to 300 and an icon sharp up to 200, it ends at 200, the side at
    // which neither is enlarged.
    int sharpSide = side;
    for (const Enlarged& e : enlarged) {
        // Tested before the layer, because the stickers' entry carries Layer::Icon and would
        // otherwise be worded as the icon.
        if (e.stickers > 0) {
            lines << messages::stickerNotSharp(e.pixels, e.drawn, e.stickers);
        } else {
            lines << (e.layer == Layer::Avatar ? messages::avatarNotSharp(e.pixels, e.part, side)
                                               : messages::iconNotSharp(e.pixels, e.drawn));
        }
        sharpSide = qMin(sharpSide, e.sharpSide);
    }
    lines << messages::sharpSuggestion(sharpestOffered(document, largeAvatar), sharpSide);
    return lines.join(QLatin1Char('\n'));
}

QSize ExportHandler::largeAvatarSize() const {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    if (!avatar || avatar->avatarNumber().isEmpty()) {
        // A default QSize is not valid, which makes enlargedAt() judge by the picture that the
        // document holds.
        return {};
    }
    return QSize(avatar::kLargestSide, avatar::kLargestSide);
}

// In the folder last exported to while it is there, else in the Pictures folder (the home
// folder when there is none); transparent corners only as a PNG.
FileRequest ExportHandler::fileRequest(const ExportChoice& choice) const {
    FileRequest request;
    request.name = QStringLiteral("ExportFileDialog");
    request.title = messages::ExportTitle;
    const bool lastThere = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir();
    request.directory = lastThere ? m_lastFolder : folderOrHome(m_picturesFolder);
    request.fileName = exportFileName(secondNow(m_clock));
    // JPEG has no transparency, so it is not offered for a round export.
    request.nameFilters = choice.round ? QStringList{messages::PngFilter}
                                       : QStringList{messages::PngFilter, messages::JpegFilter};
    request.mustExist = false;
    request.defaultSuffix = QStringLiteral("png");
    // Comes after the still formats are set, as it puts the animated ones in front of them and
    // replaces the name and the default suffix. The clock is read again for the new name.
    if (AnimationExport::moves(m_document)) {
        // an animation is offered as one, its corners transparent in either
        request.nameFilters =
            QStringList{messages::GifFilter, messages::WebpFilter} + request.nameFilters;
        request.fileName = writtenName(secondNow(m_clock), QStringLiteral("gif"));
        request.defaultSuffix = QStringLiteral("gif");
    }
    return request;
}

// A name without an ending gets ".png", and then takes nothing that is there, as the dialog
// did not ask about that name. One with an ending was asked about if it was there.
std::optional<ExportHandler::Target> ExportHandler::targetOf(const QString& chosen) {
    // "avatar" becomes "avatar.png" with no identity to replace, while "avatar.bmp" falls through
    // to the end and gives nothing, which makes askTarget() ask again.
    if (QFileInfo(chosen).suffix().isEmpty()) {
        return Target{chosen + QStringLiteral(".png"), ExportFormat::Png, std::nullopt};
    }
    if (const std::optional<ExportFormat> format = exportFormatOf(chosen)) {
        // The identity is taken now, right after the dialog, so that the writer can tell later
        // whether the file is still the one the user agreed to replace.
        return Target{chosen, *format, fs::identityOf(chosen)};
    }
    return std::nullopt;
}

std::optional<ExportHandler::Target> ExportHandler::askTarget(const ExportChoice& choice) {
    FileRequest request = fileRequest(choice);
    for (;;) {
        const std::optional<QString> chosen = m_prompts.saveFile(request);
        if (!chosen) {
            return std::nullopt;
        }
        if (std::optional<Target> target = targetOf(*chosen)) {
            return target;
        }
        m_prompts.message(messages::exportFormatUnknown(*chosen), MessageKind::Refusal,
                          messages::ExportTitle);
        // The dialog opens again where the user was, with only the last ending changed:
        // "my.avatar.bmp" is offered as "my.avatar.png". The filters stay as they were.
        const QFileInfo typed(*chosen);
        request.directory = typed.absolutePath();
        request.fileName = typed.completeBaseName() + QStringLiteral(".png");
    }
}

void ExportHandler::exportAvatar() {
    // Returns without finished(), since no new export began and the one under way will send its
    // own.
    if (m_busy || m_writing || m_download.busy()) {
        return;
    }
    const std::optional<ExportChoice> choice = m_prompts.exportOptions(optionsRequest());
    if (!choice) {
        return end(false);
    }
    // Kept before the save dialog, so the size and shape are proposed again even when that dialog
    // is cancelled.
    m_lastChoice = *choice;
    const std::optional<Target> target = askTarget(*choice);
    if (!target) {
        return end(false);
    }
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    // The document is read after both dialogs. The copy is needed only on the download path, where
    // drawing waits for the large picture; the other path draws before write() returns.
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
    // The download may answer after this handler is destroyed. The pointer then reads null and the
    // callback touches nothing.
    QPointer<ExportHandler> self(this);
    const auto done = [self, copy, choice, target](const AvatarFetched& fetched) {
        if (!self) {
            return;
        }
        // Cleared before any question is asked or the write begins, so that the export no longer
        // counts as waiting for the download.
        self->m_busy = false;
        if (fetched.picture) {
            copy->setPicture(Layer::Avatar, fetched.picture);
            if (!self->goOnWith(*copy, choice)) {
                return self->end(false);
            }
        } else if (fetched.problem.isEmpty()) {
            // No picture and no problem text means that the user cancelled, so there is nothing to
            // explain. cancelled() goes out before finished(false).
            Q_EMIT self->cancelled();
            // Answer 0 is the first button, the small picture. The copy still holds that picture,
            // so the write below can use it as it is; another answer ends the export.
            return self->end(false);
        } else if (self->m_prompts.choice(messages::largeAvatarFailed(fetched.problem),
                                          messages::LargeAvatarFailedTitle,
                                          {messages::SmallPictureButton, messages::CancelButton}) !=
                   0) {
            return self->end(false);
        }
        self->write(*copy, choice, target);
    };
    // When the fetch does not start, nothing is left to wait for, and the export ends here.
    m_busy = m_download.fetch(number, avatar::kLargestSide, done);
    if (!m_busy) {
        end(false);
    }
}

// The large picture came smaller than the 640 pixels the options judged by: the user hears
// what that means for this export before anything is written.
bool ExportHandler::goOnWith(const AvatarDocument& document, const ExportChoice& choice) {
    const QSize got = document.picture(Layer::Avatar)->image().size();
    // Both sides must reach the limit: 640 × 500 goes on to the sharpness check.
    if (got.width() >= avatar::kLargestSide && got.height() >= avatar::kLargestSide) {
        return true;
    }
    // No expected size is passed, so the warning is judged by the picture that came. A smaller one
    // may still be enough for a small export side, and then the user is not asked.
    const QString notSharp = warningAt(document, choice.side);
    if (notSharp.isEmpty()) {
        return true;
    }
    return m_prompts.choice(messages::largeAvatarSmall(got, notSharp), messages::ExportTitle,
                            {messages::ExportAnywayButton, messages::CancelButton}) == 0;
}

// Drawn here, where the pictures' scaled copies are kept; encoded and written on a worker.
void ExportHandler::write(const AvatarDocument& document, const ExportChoice& choice,
                          const Target& target) {
    // Both conditions are needed: a still avatar saved as a GIF or a WebP takes the ordinary path
    // and becomes a single frame.
    if (animatedFormat(target.format) && AnimationExport::moves(document)) {
        return writeAnimation(document, choice, target);
    }
    // Set before the worker starts, so a second exportAvatar() is turned away at once. The picture
    // is drawn while the closure is being built, on the calling thread, so the worker never reads
    // the document.
    m_writing = true;
    // The courier delivers only while this handler is there.
    runInBackground(
        [this, courier = m_courier, writer = m_writer, target,
         picture = exportImage(document, choice.side, choice.round)] {
            // The worker uses only what the closure captured by value; members may be touched only
            // inside the delivered call. Empty bytes mean that encoding failed, and they become a
            // failed outcome, so written() reports both kinds of failure.
            const QByteArray bytes = encodeExport(picture, target.format);
            const WriteOutcome outcome =
                bytes.isEmpty() ? WriteOutcome{false, pictureNotMadeReason(), {}, false}
                                : writer.writeChosen(target.path, bytes, target.asked);
            courier->deliver([this, target, outcome] { written(target, outcome); });
        },
        Ending::Finish);
}

void ExportHandler::writeAnimation(const AvatarDocument& document, const ExportChoice& choice,
                                   const Target& target) {
    m_writing = true;
    // A new flag for each animation, so that an earlier cancel cannot stop this one.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    auto work =
        std::make_shared<const AnimationExport>(document, choice.side, choice.round, target.format);
    runInBackground(
        [this, courier = m_courier, writer = m_writer, target, work, cancel = m_cancel] {
            const auto progress = [this, &courier](int done, int frames) {
                courier->deliver([this, done, frames] { Q_EMIT progressed(done, frames); });
            };
            const QByteArray bytes = work->run(progress, *cancel);
            // Read after the frames are coded and before the file is touched, so a cancel during
            // the coding leaves nothing written. The bytes are dropped whatever they hold.
            if (*cancel) {
                return courier->deliver([this] {
                    m_writing = false;
                    Q_EMIT cancelled();
                    end(false);
                });
            }
            const WriteOutcome outcome =
                bytes.isEmpty() ? WriteOutcome{false, pictureNotMadeReason(), {}, false}
                                : writer.writeChosen(target.path, bytes, target.asked);
            courier->deliver([this, target, outcome] { written(target, outcome); });
        },
        Ending::Finish);
}

void ExportHandler::cancelWriting() {
    // The flag outlives its export, so m_writing is checked too. A still picture's write does not
    // look at the flag and runs to its end.
    if (m_writing && m_cancel) {
        *m_cancel = true;
    }
}

void ExportHandler::written(const Target& target, const WriteOutcome& outcome) {
    // Cleared before the messages, so writing() is already false while the user reads them.
    m_writing = false;
    if (!outcome.ok) {
        qCWarning(logSave).noquote() << "export to" << target.path << "failed:" << outcome.reason;
        m_prompts.message(messages::exportFailed(target.path, outcome.reason), MessageKind::Failure,
                          messages::ExportFailedTitle);
        return end(false);
    }
    // Remembered only after a successful write, and from the path really written, so a failed
    // export does not move the next save dialog.
    m_lastFolder = QFileInfo(outcome.path).absolutePath();
    QString text = messages::savedTo(folderOf(outcome.path), QFileInfo(outcome.path).fileName());
    // The writer may have used another name than the chosen one; the user is then told which name
    // was taken.
    if (outcome.path != target.path) {
        text += QStringLiteral("\n\n") +
                messages::nameTakenMeanwhile(QFileInfo(target.path).fileName());
    }
    showWritten(m_prompts, text, messages::ExportedTitle, outcome.path);
    end(true);
}

// Resets nothing: callers clear m_busy or m_writing first, so a listener to finished() can start
// another export.
void ExportHandler::end(bool written) {
    Q_EMIT finished(written);
}

} // namespace pelomir
