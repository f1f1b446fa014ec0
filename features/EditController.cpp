#include "features/EditController.h"

#include "features/AvatarCapture.h"
#include "features/EditorView.h"
#include "features/KeyGesture.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "platform/os/ClipboardReader.h"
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
    if (source.kind != PictureSource::Kind::File) {
        return source.kind == PictureSource::Kind::Data;
    }
    return std::any_of(source.candidates.begin(), source.candidates.end(), hasPictureName);
}

} // namespace

EditController::EditController(AvatarDocument& document, EditorView& view, Prompts& prompts)
    : m_document(document), m_view(view), m_prompts(prompts), m_history(document), m_hint(view),
      m_placement(document, view, m_hint, m_history), m_framing(document, view, m_hint, m_history),
      m_look(document, m_hint, m_history, m_placement), m_import(prompts),
      m_clipboard(ClipboardReader::forSystemClipboard()) {
    connect(&m_import, &ImportHandler::imported, this, &EditController::changePicture);
    // Which of several files was taken shows once the import has looked at them.
    connect(&m_import, &ImportHandler::cancelled, this, [this] { m_several.reset(); });
    connect(&m_import, &ImportHandler::finished, this, [this] {
        if (const std::optional<Several> several = std::exchange(m_several, std::nullopt)) {
            m_hint.show(messages::severalFiles(several->dropped, several->listed,
                                               QFileInfo(m_import.path()).fileName()),
                        kNoteMs);
        }
    });
}

EditController::~EditController() = default;

void EditController::importPicture(Layer layer) {
    m_import.importPicture(layer);
}

void EditController::changePicture(Layer layer, PictureRef picture) {
    settle(); // an open run of arrow presses or wheel steps comes first
    m_history.changePicture(layer, std::move(picture));
}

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
    if (layer == Layer::Avatar) {
        return m_framing.zoom(steps, at);
    }
    if (modifiers & Qt::ShiftModifier) {
        const bool fine = modifiers & Qt::ControlModifier;
        return m_look.turn(steps *
                           (fine ? IconLookControl::kFineTurnStep : IconLookControl::kTurnStep));
    }
    return m_look.scale(steps, at);
}

void EditController::settle() {
    m_placement.settle();
    m_framing.settle();
    m_look.settle();
}

bool EditController::keyPressed(int key, Qt::KeyboardModifiers modifiers, bool inTextBox) {
    const KeyGesture gesture = KeyGesture::of(key, modifiers);
    using A = KeyGesture::Action;
    if (gesture.action == A::None || (inTextBox && gesture.action != A::Paste)) {
        return false;
    }
    if (inTextBox) {
        return !m_view.iconDragging() && paste(true);
    }
    if (m_view.iconDragging()) {
        return true; // the drag decides where the icon goes
    }
    const bool iconAction =
        gesture.action == A::Nudge || gesture.action == A::Scale || gesture.action == A::Turn;
    if (iconAction && !m_document.picture(Layer::Icon)) {
        return true; // no icon to change
    }
    switch (gesture.action) {
    case A::Nudge:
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
    case A::None:
        break;
    }
    return true;
}

bool EditController::dropOffered(const QMimeData* data, QPoint windowPos, bool dropped) {
    if (!dropped) {
        QString refusal;
        const bool offered = PictureSource::offeredBy(data, &refusal);
        m_view.markDropTarget(offered ? std::optional(m_view.layerAt(windowPos)) : std::nullopt);
        if (!refusal.isEmpty()) {
            m_hint.show(refusal, kNoteMs);
        }
        return offered;
    }
    m_view.markDropTarget(std::nullopt);
    const PictureSource source = PictureSource::fromMime(data, m_import.byteLimit());
    if (source.kind == PictureSource::Kind::None) {
        return false;
    }
    // Taken after the drop has ended, so that no message box runs inside it.
    const Layer layer = m_view.layerAt(windowPos);
    QMetaObject::invokeMethod(
        this, [this, layer, source] { take(layer, source, true); }, Qt::QueuedConnection);
    return true;
}

void EditController::dragEnded() {
    m_view.markDropTarget(std::nullopt);
}

void EditController::take(Layer layer, const PictureSource& source, bool dropped) {
    if (source.kind == PictureSource::Kind::Address) {
        Q_EMIT addressOffered(layer, source.address);
        return;
    }
    if (m_import.take(layer, source) && source.listed > 1) {
        m_several = Several{dropped, source.listed};
    }
}

void EditController::copy() {
    const bool copied = copyAvatar(m_document, m_view.screenLook());
    m_hint.show(copied ? messages::Copied : messages::CopyFailed, kNoteMs);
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
    take(onto.value_or(m_view.layerUnderPointer()), source, false);
    return true;
}

void EditController::removeIcon() {
    settle();
    m_history.removeIcon();
}

void EditController::clipboardGaveNoAnswer() {
    m_prompts.message(messages::clipboardNoAnswer(), mb::IconWarning, messages::ImportFailedTitle);
}

void EditController::undo() {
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
