#include "features/WindowGestures.h"

#include "features/AvatarCapture.h"
#include "features/ControlNames.h"
#include "features/KeyGesture.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "platform/RunTime.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace pelomir {

WindowGestures::WindowGestures(RunTime& runTime, CircleGuide& guide)
    : m_runTime(runTime), m_hint(*runTime.control<SkinLabel>(names::HintLabel)),
      m_placement(runTime, guide, m_hint, m_history) {
    SkinWindow* window = runTime.window();
    window->setKeyHandler([this](QKeyEvent* event) { return keyPressed(event); });
    window->setDropHandler([this](const QMimeData* data, QPoint at, bool dropped) {
        return dropOffered(data, at, dropped);
    });
}

WindowGestures::~WindowGestures() {
    m_runTime.window()->setKeyHandler({});
    m_runTime.window()->setDropHandler({});
}

void WindowGestures::changePicture(const QString& box, const std::function<void()>& change) {
    const ShownPicture before = m_runTime.control<SkinPicture>(box)->shownPicture();
    change();
    recordPicture(box, before);
}

void WindowGestures::pictureChangeBegins(const QString& box) {
    m_before[box] = m_runTime.control<SkinPicture>(box)->shownPicture();
}

void WindowGestures::pictureChangesEnded() {
    for (const auto& [box, before] : m_before) {
        recordPicture(box, before);
    }
    m_before.clear();
}

void WindowGestures::recordPicture(const QString& box, const ShownPicture& before) {
    const ShownPicture after = m_runTime.control<SkinPicture>(box)->shownPicture();
    m_placement.settle(); // an open run of arrow presses comes first
    m_history.record(EditStep::picture(box, before, after));
}

bool WindowGestures::keyPressed(QKeyEvent* event) {
    const KeyGesture gesture = KeyGesture::of(event->key(), event->modifiers());
    using A = KeyGesture::Action;
    if (gesture.action == A::None) {
        return false;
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
    if (!dropped) {
        return PictureSource::offeredBy(data);
    }
    const PictureSource source = PictureSource::fromMime(data);
    if (source.kind == PictureSource::Kind::None) {
        return false;
    }
    // Taken after the drop has ended, so that no message box runs inside it.
    const QString box = pictureBoxFor(m_runTime.window()->controlAt(windowPos));
    QMetaObject::invokeMethod(
        this, [this, box, source] { take(box, source); }, Qt::QueuedConnection);
    return true;
}

void WindowGestures::take(const QString& box, const PictureSource& source) {
    changePicture(box, [&] { takePicture(m_runTime, box, source); });
}

void WindowGestures::copy() {
    m_hint.show(copyAvatar(m_runTime) ? messages::Copied : messages::CopyFailed, kNoteMs);
}

void WindowGestures::paste() {
    const PictureSource source = PictureSource::fromMime(QGuiApplication::clipboard()->mimeData());
    if (source.kind == PictureSource::Kind::None) {
        m_hint.show(messages::ClipboardHasNoPicture, kNoteMs);
        return;
    }
    take(pictureBoxFor(m_runTime.window()->controlUnderPointer()), source);
}

void WindowGestures::undo() {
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

void WindowGestures::apply(const EditStep& step, bool forward) {
    if (step.kind == EditStep::Kind::Move) {
        m_runTime.control(step.control)->widget()->move(forward ? step.to : step.from);
    } else {
        m_runTime.control<SkinPicture>(step.control)
            ->restorePicture(forward ? step.after : step.before);
    }
}

} // namespace pelomir
