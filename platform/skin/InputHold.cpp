/*
 * Filters the whole application's events so that input meant for one window is swallowed while a
 * hold is on. begin() stores the handlers, sets the cursor and installs the filter, and end()
 * undoes all three. In between, eventFilter() asks holdsBack() about each event: what it lets
 * through reaches its receiver untouched, and what it holds is eaten after at most one handler has
 * run.
 */
#include "platform/skin/InputHold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QWidget>

namespace pelomir {

namespace {

// Keys that only type or move the caret: no shortcut, no paste, no Esc.
bool typing(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift is missing from the mask above because capitals need it, so pasting by Shift+Insert
    // takes a test of its own.
    const bool pasting = key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier);
    return key->key() != Qt::Key_Escape && !(key->modifiers() & commands) && !pasting;
}

// What the typing box takes while held: its pointer, and typing.
bool typedInto(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::InputMethod:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return typing(event);
    default:
        return false;
    }
}

// A gesture of its own, not a move or a release on the way: one the user waits to see done.
bool asks(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::Drop:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // A modifier pressed alone may only begin a combination: the Ctrl of Ctrl+S must not count
        // before the S arrives.
        return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
               key != Qt::Key_Meta;
    }
    default:
        return false;
    }
}

} // namespace

InputHold::InputHold(QWidget& window, QWidget* exempt) : m_window(window), m_exempt(exempt) {}

InputHold::~InputHold() {
    end();
}

void InputHold::begin(std::function<void()> onEscape, ShortcutHeld onShortcut,
                      std::function<void()> onHeld) {
    // Taken over even during a hold, so a second begin() changes the handlers without stacking
    // another override cursor, which the single restore in end() would leave behind.
    m_onEscape = std::move(onEscape);
    m_onShortcut = std::move(onShortcut);
    m_onHeld = std::move(onHeld);
    if (m_active) {
        return;
    }
    m_active = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
}

void InputHold::end() {
    // The destructor calls this too; without the check, a second call would pop an override cursor
    // set by someone else.
    if (!m_active) {
        return;
    }
    m_active = false;
    m_onEscape = {};
    m_onShortcut = {};
    m_onHeld = {};
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (!holdsBack(watched, event)) {
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_onEscape) {
        const std::function<void()> onEscape = m_onEscape; // it may end the hold
        onEscape();
    } else if (event->type() == QEvent::Shortcut && m_onShortcut) {
        // Copied like the one above: end() or begin() called from the handler assigns the member,
        // which would destroy the function while it runs.
        const ShortcutHeld onShortcut = m_onShortcut;
        onShortcut(static_cast<QShortcutEvent*>(event)->key());
    } else if (m_onHeld && asks(event)) {
        const std::function<void()> onHeld = m_onHeld;
        onHeld();
    }
    return true;
}

bool InputHold::holdsBack(QObject* watched, QEvent* event) const {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut: // sent to a shortcut object, owned by a widget
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    QObject* owner = watched->isWidgetType() ? watched : watched->parent();
    if (!owner || !owner->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(owner);
    // A dialog or popup is its own window, even as a child of this one, and keeps its input.
    if (widget->window() != &m_window) {
        return false;
    }
    if (widget == m_typingBox && typedInto(event)) {
        return false;
    }
    // Wheel, drop and key events are no QMouseEvent, so they are held on the exempt control too: a
    // click on it works, Space does not.
    const bool pointer = dynamic_cast<QMouseEvent*>(event) != nullptr;
    return !(pointer && widget == m_exempt);
}

} // namespace pelomir
