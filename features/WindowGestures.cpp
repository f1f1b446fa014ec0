/*
 * Routes keys, drops and pastes from the window to icon placement, picture import and the edit
 * history. Pictures from a drop, a paste or the file dialog go through startImport(), which
 * remembers what the box showed, and importEnded(), which records the change. Other picture
 * changes are bracketed by a before picture and recordPicture(). Arrow presses collect in
 * m_placement, which is settled before the history is touched, so that steps stay in the order
 * they were made.
 */
#include "features/WindowGestures.h"

#include "features/AvatarCapture.h"
#include "features/ControlNames.h"
#include "features/KeyGesture.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "platform/os/ClipboardReader.h"
#include "platform/os/RunTime.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QKeyEvent>

namespace pelomir {

namespace {

// Picture data, or a file that is a picture by its first bytes.
bool holdsPicture(const PictureSource& source) {
    if (source.kind != PictureSource::Kind::File) {
        return source.kind == PictureSource::Kind::Data;
    }
    return isPictureFile(source.path);
}

} // namespace

// m_placement receives m_hint and m_history by name, so both must stay declared before it in the
// class. The hint label must exist, as its pointer is dereferenced here.
WindowGestures::WindowGestures(RunTime& runTime, CircleGuide& guide)
    : m_runTime(runTime), m_hint(*runTime.control<SkinLabel>(names::HintLabel)),
      m_placement(runTime, guide, m_hint, m_history), m_import(runTime),
      m_clipboard(ClipboardReader::forSystemClipboard()) {
    SkinWindow* window = runTime.window();
    window->setKeyHandler(
        [this](QKeyEvent* event, bool inTextBox) { return keyPressed(event, inTextBox); });
    window->setDropHandler([this](const QMimeData* data, QPoint at, bool dropped) {
        return dropOffered(data, at, dropped);
    });
    connect(window, &SkinWindow::dragEnded, this, [this] { markDropTarget({}); });
    connect(&m_import, &ImportHandler::finished, this, &WindowGestures::importEnded);
}

// The handlers capture this, so they are taken off the window, which must still exist at this
// point.
WindowGestures::~WindowGestures() {
    m_runTime.window()->setKeyHandler({});
    m_runTime.window()->setDropHandler({});
}

void WindowGestures::changePicture(const QString& box, const std::function<void()>& change) {
    const ShownPicture before = m_runTime.control<SkinPicture>(box)->shownPicture();
    change();
    recordPicture(box, before);
}

// Keeps one picture per box: a second call for a box before pictureChangesEnded() replaces the
// first.
void WindowGestures::pictureChangeBegins(const QString& box) {
    m_before[box] = m_runTime.control<SkinPicture>(box)->shownPicture();
}

void WindowGestures::pictureChangesEnded() {
    for (const auto& [box, before] : m_before) {
        recordPicture(box, before);
    }
    m_before.clear();
}

void WindowGestures::importPicture(const QString& box) {
    // Capturing box by reference works because startImport() calls the function before it returns
    // and does not store it.
    startImport(box, [this, &box] { return m_import.importPicture(box); });
}

void WindowGestures::startImport(const QString& box, const std::function<bool()>& start) {
    // Leaving before anything is assigned keeps the running import's box and before picture
    // intact.
    if (m_import.busy()) {
        return; // one at a time
    }
    // Set before start() runs, so that a finished signal sent during the call already finds them.
    m_importBox = box;
    m_importBefore = m_runTime.control<SkinPicture>(box)->shownPicture();
    // A false result closes the import here. Should finished have arrived already, m_importBox is
    // empty and the second importEnded() records nothing.
    if (!start()) {
        importEnded();
    }
}

void WindowGestures::importEnded() {
    if (!m_importBox.isEmpty()) {
        recordPicture(m_importBox, m_importBefore);
    }
    m_importBox.clear();
    m_importBefore = {};
}

void WindowGestures::recordPicture(const QString& box, const ShownPicture& before) {
    const ShownPicture after = m_runTime.control<SkinPicture>(box)->shownPicture();
    m_placement.settle(); // an open run of arrow presses comes first
    m_history.record(EditStep::picture(box, before, after));
}

// True means the key is used up; false leaves it to whoever has the focus. In the number box a
// paste is the one gesture considered.
bool WindowGestures::keyPressed(QKeyEvent* event, bool inTextBox) {
    const KeyGesture gesture = KeyGesture::of(event->key(), event->modifiers());
    using A = KeyGesture::Action;
    if (gesture.action == A::None || (inTextBox && gesture.action != A::Paste)) {
        return false;
    }
    if (inTextBox) {
        // During a drag the number box keeps its paste, whereas outside the box the key is
        // swallowed below.
        return !m_runTime.window()->moving() && paste(true);
    }
    if (m_runTime.window()->moving()) {
        return true; // the drag decides where the icon goes
    }
    switch (gesture.action) {
    case A::Nudge:
        m_placement.nudge(gesture.step);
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

bool WindowGestures::dropOffered(const QMimeData* data, QPoint windowPos, bool dropped) {
    // While the drag still hovers, the answer rests on what is offered and no picture is read; the
    // box under the pointer is marked only if something suits.
    if (!dropped) {
        const bool offered = PictureSource::offeredBy(data);
        markDropTarget(offered ? pictureBoxFor(m_runTime.window()->controlAt(windowPos))
                               : QString());
        return offered;
    }
    markDropTarget({});
    const PictureSource source = PictureSource::fromMime(data, kMaxPictureBytes);
    // An offer accepted while hovering can still turn out empty once it is read, and the drop is
    // then refused.
    if (source.kind == PictureSource::Kind::None) {
        return false;
    }
    // Taken after the drop has ended, so that no message box runs inside it.
    const QString box = pictureBoxFor(m_runTime.window()->controlAt(windowPos));
    // The box is settled now, while the drop position is valid, and source is copied into the call
    // because the mime data may be gone by then. With this as context, the call is discarded if
    // the object dies first.
    QMetaObject::invokeMethod(
        this, [this, box, source] { take(box, source); }, Qt::QueuedConnection);
    return true;
}

void WindowGestures::markDropTarget(const QString& box) {
    // Both boxes are set on each call, so moving from one to the other also clears the old mark.
    for (const QString& name : {names::AvatarBox, names::IconBox}) {
        m_runTime.control<SkinPicture>(name)->setDropTarget(name == box);
    }
}

void WindowGestures::take(const QString& box, const PictureSource& source) {
    startImport(box, [&] { return m_import.take(box, source); });
}

void WindowGestures::copy() {
    m_hint.show(copyAvatar(m_runTime) ? messages::Copied : messages::CopyFailed, kNoteMs);
}

bool WindowGestures::paste(bool inTextBox) {
    // Formats are asked once, then only the data chosen; the owner may never answer.
    const QDeadlineTimer deadline(kClipboardWaitMs);
    // One deadline covers formats and data: if the formats take 500 ms of the 2000, the data has
    // 1500 left.
    const ClipboardReader::Formats offer = m_clipboard->formats(deadline);
    if (!offer.answered) {
        clipboardGaveNoAnswer();
        return true;
    }
    // Text stays the number box's, but a copied file's list comes with its address as text.
    const bool text = PictureSource::offersText(offer.names);
    // In the number box, plain text or a picture offered along with text is left to the box. A
    // picture alone goes on, and so does a file list with text, whose file has to be looked at
    // first.
    if (inTextBox && (!PictureSource::offeredBy(offer.names) ||
                      (text && !PictureSource::offersFiles(offer.names)))) {
        return false;
    }
    const PictureSource source =
        PictureSource::read(*m_clipboard, offer.names, kMaxPictureBytes, deadline);
    if (source.kind == PictureSource::Kind::NoAnswer) {
        clipboardGaveNoAnswer();
        return true;
    }
    // A copied text file ends here: its list names a file, but holdsPicture() is false, so the box
    // pastes the address as text.
    if (inTextBox &&
        (source.kind == PictureSource::Kind::None || (text && !holdsPicture(source)))) {
        return false;
    }
    if (source.kind == PictureSource::Kind::None) {
        m_hint.show(messages::ClipboardHasNoPicture, kNoteMs);
        return true;
    }
    // A paste has no position of its own, so the control under the pointer chooses the box.
    take(pictureBoxFor(m_runTime.window()->controlUnderPointer()), source);
    return true;
}

void WindowGestures::clipboardGaveNoAnswer() {
    m_runTime.messageBox(messages::clipboardNoAnswer(), mb::IconWarning,
                         messages::ImportFailedTitle);
}

void WindowGestures::undo() {
    // Closes an open run of arrow presses, so that undo takes back that run rather than the step
    // before it.
    m_placement.settle();
    if (const std::optional<EditStep> step = m_history.undo()) {
        apply(*step, false);
    } else {
        m_hint.show(messages::NothingToUndo, kNoteMs);
    }
}

void WindowGestures::redo() {
    m_placement.settle();
    if (const std::optional<EditStep> step = m_history.redo()) {
        apply(*step, true);
    } else {
        m_hint.show(messages::NothingToRedo, kNoteMs);
    }
}

// Works on the control directly and records nothing, so undo and redo add no steps of their own.
// Forward uses to and after, backward from and before.
void WindowGestures::apply(const EditStep& step, bool forward) {
    if (step.kind == EditStep::Kind::Move) {
        m_runTime.control(step.control)->widget()->move(forward ? step.to : step.from);
    } else {
        m_runTime.control<SkinPicture>(step.control)
            ->restorePicture(forward ? step.after : step.before);
    }
}

} // namespace pelomir
