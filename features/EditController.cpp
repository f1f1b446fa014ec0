/*
 * Routes keys, wheel turns, drops, pastes and picked pictures to the control or history call that
 * makes the matching undo step. Work that starts a step of its own first calls settle(), so that a
 * run still open in one of the controls cannot mix with it. Pictures from files and the clipboard
 * go through m_import and come back later through its signals. Between start and finish,
 * m_stickerIntake says where the picture goes and m_several what to tell the user, so both must
 * describe the import under way and no other.
 */
#include "features/EditController.h"

#include "features/AvatarCapture.h"
#include "features/EditorView.h"
#include "features/KeyGesture.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "platform/os/ClipboardReader.h"
#include "platform/os/LogCategories.h"
#include "platform/ui/Prompts.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace pelomir {

namespace {

// Picture data, or a file named as a picture: a file is never read on the window's thread,
// where a stalled mount would hold it.
bool holdsPicture(const PictureSource& source) {
    // Data counts at once and a file list goes by its names; an address, an unanswered read or
    // nothing at all gives false.
    if (source.kind != PictureSource::Kind::File) {
        return source.kind == PictureSource::Kind::Data;
    }
    return std::any_of(source.candidates.begin(), source.candidates.end(), hasPictureName);
}

} // namespace

// Members are built in the order the header declares them, not the order written here: m_history
// and m_hint must stay declared before the controls that are handed them, and m_placement before
// m_look.
EditController::EditController(AvatarDocument& document, EditorView& view, Prompts& prompts)
    : m_document(document), m_view(view), m_prompts(prompts), m_history(document), m_hint(view),
      m_placement(document, view, m_hint, m_history), m_framing(document, view, m_hint, m_history),
      m_look(document, m_hint, m_history, m_placement), m_stickers(document, m_hint, m_history),
      m_import(prompts), m_clipboard(ClipboardReader::forSystemClipboard()) {
    connect(&m_import, &ImportHandler::imported, this, &EditController::imported);
    // Which of several files was taken shows once the import has looked at them.
    connect(&m_import, &ImportHandler::cancelled, this, [this] { m_several.reset(); });
    // imported() reads m_stickerIntake, so it relies on running before this handler clears it;
    // afterwards a sticker's picture would replace the icon instead. The exchange empties
    // m_several, so the note about several files shows once and cannot carry over to the next
    // import.
    connect(&m_import, &ImportHandler::finished, this, [this] {
        m_stickerIntake = false;
        if (const std::optional<Several> several = std::exchange(m_several, std::nullopt)) {
            m_hint.show(messages::severalFiles(several->dropped, several->listed,
                                               QFileInfo(m_import.path()).fileName()),
                        kNoteMs);
        }
    });
}

// Defined here because the header only forward-declares ClipboardReader, and unique_ptr needs the
// complete type to delete it.
EditController::~EditController() = default;

void EditController::importPicture(Layer layer) {
    m_import.importPicture(layer);
}

// For a sticker the layer is ignored: the sticker intakes pass Layer::Icon only because an import
// has to name one.
void EditController::imported(Layer layer, PictureRef picture) {
    if (m_stickerIntake) {
        addSticker(std::move(picture));
    } else {
        changePicture(layer, std::move(picture));
    }
}

bool EditController::addSticker(PictureRef picture) {
    settle();
    return m_stickers.add(std::move(picture));
}

// Looks the PNG bytes up among the pictures still alive and decodes them only when none matches.
// The list holds weak references, so it does not keep a picture in memory once the document and
// the undo steps have dropped it. Two stickers of one icon thus share one picture, which the
// history's byte count, going by pointer, counts once. A failed decode is not remembered and is
// tried again next time.
PictureRef EditController::builtInPicture(const QByteArray& png) {
    std::erase_if(m_builtIn, [](const auto& held) { return held.second.expired(); });
    for (const auto& [bytes, held] : m_builtIn) {
        if (bytes == png) {
            return held.lock();
        }
    }
    PictureRef picture = holdPicture(png).picture;
    if (picture) {
        m_builtIn.emplace_back(png, picture);
    }
    return picture;
}

// A picture that cannot be decoded returns before settle(), so the failure leaves an open run as
// it was.
bool EditController::addBuiltInSticker(const QByteArray& png, const IconSpot& spot) {
    const PictureRef picture = builtInPicture(png);
    if (!picture) {
        m_hint.show(messages::BuiltInStickerFailed, kNoteMs);
        return false;
    }
    settle();
    const IconPlace place = spot.placeFor(picture->image(), QSizeF(m_document.boxSize()),
                                          QSizeF(m_document.iconBaseSize()));
    return m_stickers.add(picture, place);
}

bool EditController::addText(const StickerText::Choice& choice) {
    if (choice.text.trimmed().isEmpty()) {
        return false;
    }
    settle();
    return m_stickers.addText(StickerText::make(choice));
}

void EditController::importSticker() {
    // The check comes before the flag is set: with another import under way, the flag would turn
    // that import's picture into a sticker.
    if (!m_import.busy()) {
        intakeSticker([this] { return m_import.importPicture(Layer::Icon); });
    }
}

bool EditController::pasteSticker() {
    // While an import runs this reports the paste as taken, without touching the clipboard.
    return m_import.busy() || intakeSticker([this] { return paste(false, Layer::Icon); });
}

// The flag goes up before start() so that a picture delivered during the call already counts as a
// sticker. If the importer is idle afterwards, nothing is pending and the flag comes down here;
// otherwise it stays up until the import's finished signal.
bool EditController::intakeSticker(const std::function<bool()>& start) {
    m_stickerIntake = true;
    const bool result = start();
    if (!m_import.busy()) {
        m_stickerIntake = false; // nothing came to import
    }
    return result;
}

void EditController::openDesign(DesignContent content) {
    settle();
    // The selection is an index into the old stack, so it is dropped before another stack takes
    // its place.
    m_stickers.select(-1);
    content.stickers = m_stickers.adopted(std::move(content.stickers));
    m_history.openDesign(content);
}

void EditController::changePicture(Layer layer, PictureRef picture) {
    settle(); // an open run of arrow presses or wheel steps comes first
    m_history.changePicture(layer, std::move(picture));
}

// The place is worked out from the new picture and handed to the history, so the step does not
// fall back on the place where other new icons start.
bool EditController::chooseIcon(const QByteArray& png, const IconSpot& spot) {
    const PictureRef picture = holdPicture(png).picture;
    if (!picture) {
        m_hint.show(messages::BuiltInIconFailed, kNoteMs);
        return false;
    }
    settle();
    const IconPlace place = spot.placeFor(picture->image(), QSizeF(m_document.boxSize()),
                                          QSizeF(m_document.iconBaseSize()));
    m_history.changePicture(Layer::Icon, picture, place);
    return true;
}

bool EditController::wheelTurned(Layer layer, QPointF at, qreal steps,
                                 Qt::KeyboardModifiers modifiers) {
    if (m_view.iconDragging() || m_framing.panning()) {
        return true; // the drag decides
    }
    const bool turn = modifiers & Qt::ShiftModifier;
    // Control matters only together with Shift, since degrees is used for turns alone. With Shift,
    // two steps turn by 2 * kTurnStep, or by 2 * kFineTurnStep with Control as well.
    const qreal degrees = steps * (modifiers & Qt::ControlModifier ? IconLookControl::kFineTurnStep
                                                                   : IconLookControl::kTurnStep);
    // The selected sticker comes before the avatar beneath it. Elsewhere over the avatar the wheel
    // zooms, whether Shift is held or not.
    if (layer == Layer::Avatar && m_stickers.overSelected(at)) {
        return turn ? m_stickers.turn(degrees) : m_stickers.scale(steps, at);
    }
    if (layer == Layer::Avatar) {
        return m_framing.zoom(steps, at);
    }
    return turn ? m_look.turn(degrees) : m_look.scale(steps, at);
}

// Ends the open run in all four controls. Call it before pushing a step from elsewhere and before
// undo or redo, or later presses could still count towards a run that is no longer the latest
// change.
void EditController::settle() {
    m_placement.settle();
    m_framing.settle();
    m_look.settle();
    m_stickers.settle();
}

// The selected sticker's keys; false for a key it does not take.
bool EditController::stickerKey(const KeyGesture& gesture) {
    using A = KeyGesture::Action;
    switch (gesture.action) {
    case A::Nudge:
        return m_stickers.nudge(gesture.step);
    case A::Scale:
        return m_stickers.scale(gesture.by);
    case A::Turn:
        return m_stickers.turn(gesture.by);
    case A::Reset:
        return m_stickers.reset();
    case A::Delete:
        return m_stickers.remove();
    case A::Duplicate:
        return m_stickers.duplicate();
    case A::Restack:
        return m_stickers.restack(int(gesture.by));
    case A::Cycle:
        return m_stickers.cycle(int(gesture.by));
    case A::Deselect:
        m_stickers.select(-1);
        return true;
    // Undo, copy, paste and the like end up here, so they still work while a sticker is selected.
    default:
        return false;
    }
}

bool EditController::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool inTextBox) {
    const KeyGesture gesture = KeyGesture::of(key, modifiers);
    using A = KeyGesture::Action;
    // In the number box a plain paste is the one gesture let through; even the sticker paste is
    // left to the box.
    if (gesture.action == A::None || (inTextBox && gesture.action != A::Paste)) {
        return false;
    }
    if (inTextBox) {
        // When paste() returns false the key goes back to the number box, which can then paste the
        // text itself.
        return !m_view.iconDragging() && paste(true);
    }
    if (m_view.iconDragging() || m_stickers.dragging()) {
        return true; // the drag decides where the icon goes
    }
    // A false result from the sticker, and not only an unknown key, lets the gesture go on to the
    // icon and window keys below.
    if (m_stickers.selected() >= 0 && stickerKey(gesture)) {
        return true;
    }
    const bool stickerOnly = gesture.action == A::Delete || gesture.action == A::Duplicate ||
                             gesture.action == A::Restack || gesture.action == A::Cycle ||
                             gesture.action == A::Deselect;
    if (stickerOnly) {
        return false; // Tab moves the focus; Esc and the others do what they do elsewhere
    }
    windowKey(gesture);
    return true;
}

// The keys of the icon and of the whole picture, whatever box has them.
void EditController::windowKey(const KeyGesture& gesture) {
    using A = KeyGesture::Action;
    const bool iconAction =
        gesture.action == A::Nudge || gesture.action == A::Scale || gesture.action == A::Turn;
    if (iconAction && !m_document.picture(Layer::Icon)) {
        return; // no icon to change
    }
    switch (gesture.action) {
    case A::Nudge:
        // Ends only the run of scaling and turning. The full settle() would also end the
        // placement's run, and each arrow press would then become its own undo step.
        m_look.settle();
        m_placement.nudge(gesture.step);
        break;
    case A::Scale:
        m_look.scale(gesture.by);
        break;
    case A::Turn:
        m_look.turn(gesture.by);
        break;
    case A::Reset:
        m_look.reset();
        break;
    case A::Undo:
        undo();
        break;
    case A::Redo:
        redo();
        break;
    case A::Copy:
        copy();
        break;
    case A::Paste:
        paste();
        break;
    case A::PasteSticker:
        pasteSticker();
        break;
    default:
        break;
    }
}

bool EditController::dropOffered(const QMimeData* data, QPoint windowPos, bool dropped,
                                 Qt::KeyboardModifiers modifiers) {
    const bool asSticker = modifiers & Qt::ShiftModifier;
    // While hovering, nothing is read or imported: the formats offered decide the answer and which
    // layer is marked. A sticker marks the avatar wherever the pointer is.
    if (!dropped) {
        QString refusal;
        const bool offered = PictureSource::offeredBy(data, &refusal);
        const Layer target = asSticker ? Layer::Avatar : m_view.layerAt(windowPos);
        m_view.markDropTarget(offered ? std::optional(target) : std::nullopt);
        if (!refusal.isEmpty()) {
            m_hint.show(refusal, kNoteMs);
        }
        return offered;
    }
    m_view.markDropTarget(std::nullopt);
    // Read now and captured by value below, because the mime data belongs to the drag and may not
    // outlive this event.
    const PictureSource source = PictureSource::fromMime(data, m_import.byteLimit());
    if (source.kind == PictureSource::Kind::None) {
        return false;
    }
    // Taken after the drop has ended, so that no message box runs inside it.
    const Layer layer = m_view.layerAt(windowPos);
    // With this as its context, the queued call is discarded if the controller is destroyed first.
    // The drop is therefore reported as taken before it is known whether an import starts.
    QMetaObject::invokeMethod(
        this, [this, layer, source, asSticker] { take(layer, source, true, asSticker); },
        Qt::QueuedConnection);
    return true;
}

void EditController::dragEnded() {
    m_view.markDropTarget(std::nullopt);
}

void EditController::take(Layer layer, const PictureSource& source, bool dropped, bool asSticker) {
    // A pasted sticker is known by m_stickerIntake and a dropped one by asSticker, so both are
    // checked. No import follows, so the flag is cleared here.
    if (source.kind == PictureSource::Kind::Address && (asSticker || m_stickerIntake)) {
        m_stickerIntake = false;
        m_hint.show(messages::AddressNotForSticker, kNoteMs);
        return;
    }
    if (source.kind == PictureSource::Kind::Address) {
        Q_EMIT addressOffered(layer, source.address);
        return;
    }

    // With an import already running the sticker flag is left alone, as it belongs to that import.
    // A sticker paste comes with asSticker false, because pasteSticker() has already raised the
    // flag.
    const bool started =
        asSticker && !m_import.busy()
            ? intakeSticker([this, &source] { return m_import.take(Layer::Icon, source); })
            : m_import.take(layer, source);
    if (!started) {
        return;
    }
    // Set only after a successful start, so that a refused take does not overwrite the note of the
    // import under way. One file needs no note; three dropped files are kept as {true, 3} until
    // the import has finished.
    if (source.listed > 1) {
        m_several = Several{dropped, source.listed};
    }
}

void EditController::copy() {
    const bool copied = copyAvatar(m_document, m_view.screenLook());
    m_hint.show(copied ? messages::Copied : copyFailedReason(), kNoteMs);
}

bool EditController::paste(bool inTextBox, std::optional<Layer> onto) {
    // Formats are asked once, then only the data chosen; the owner may never answer.
    const QDeadlineTimer deadline(kClipboardWaitMs);
    const ClipboardReader::Formats offer = m_clipboard->formats(deadline);
    if (!offer.answered) {
        clipboardGaveNoAnswer();
        return true;
    }
    // Text stays the number box's, but a copied file's list comes with its address as text.
    const bool text = PictureSource::offersText(offer.names);
    // Decided from the format names alone, before any data is fetched: the number box keeps the
    // paste when no picture is offered, or when text is offered without files. A picture copied
    // along with text therefore pastes as text there.
    if (inTextBox && (!PictureSource::offeredBy(offer.names) ||
                      (text && !PictureSource::offersFiles(offer.names)))) {
        return false;
    }
    const PictureSource source =
        PictureSource::read(*m_clipboard, offer.names, m_import.byteLimit(), deadline);
    if (source.kind == PictureSource::Kind::NoAnswer) {
        clipboardGaveNoAnswer();
        return true;
    }
    // A web address alone is text to the number box.
    if (inTextBox &&
        (source.kind == PictureSource::Kind::None || source.kind == PictureSource::Kind::Address ||
         (text && !holdsPicture(source)))) {
        return false;
    }
    if (source.kind == PictureSource::Kind::None) {
        m_hint.show(source.refusal.isEmpty() ? messages::ClipboardHasNoPicture : source.refusal,
                    kNoteMs);
        return true;
    }
    // pasteSticker() names the layer itself, so the pointer's position counts only for an ordinary
    // paste.
    take(onto.value_or(m_view.layerUnderPointer()), source, false);
    return true;
}

void EditController::removeIcon() {
    settle();
    m_history.removeIcon();
}

void EditController::clipboardGaveNoAnswer() {
    qCWarning(logClipboard) << "the clipboard's owner gave no answer in time";
    m_prompts.message(messages::clipboardNoAnswer(), MessageKind::Failure,
                      messages::ImportFailedTitle);
}

void EditController::undo() {
    // Closes a run in progress first, so that what is taken back is the whole run and later
    // presses begin a new one.
    settle();
    if (!m_history.undo()) {
        m_hint.show(messages::NothingToUndo, kNoteMs);
    }
}

void EditController::redo() {
    settle();
    if (!m_history.redo()) {
        m_hint.show(messages::NothingToRedo, kNoteMs);
    }
}

} // namespace pelomir
