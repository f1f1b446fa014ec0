#include "platform/skin/SkinWindow.h"

#include "platform/skin/SkinControl.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinStyle.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

namespace pelomir {

SkinWindow::SkinWindow(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinWindow::attachSkin(SkinFrame* frame) {
    m_skin = frame;
    const QSize keep = size();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setFixedSize(keep);
    const int opacity = frame->settings().opacity;
    setWindowOpacity(qBound(0, opacity, 255) / 255.0);
    update();
}

void SkinWindow::addControl(SkinControl* control) {
    m_controls.push_back(control);
    if (QWidget* w = control->widget()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void SkinWindow::setStackingOrder(const std::vector<SkinControl*>& frontToBack) {
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) {
        if (QWidget* w = (*it)->widget()) {
            w->raise();
        }
    }
}

SkinControl* SkinWindow::controlAt(QPoint windowPos) const {
    for (QWidget* w = childAt(windowPos); w && w != this; w = w->parentWidget()) {
        if (SkinControl* c = controlOf(w)) {
            return c;
        }
    }
    return nullptr;
}

bool SkinWindow::beginMove(SkinControl* control) {
    QWidget* w = control ? control->widget() : nullptr;
    const bool leftHeld = (m_lastButtons | QGuiApplication::mouseButtons()) & Qt::LeftButton;
    if (!w || !leftHeld || m_move.active()) {
        return false;
    }
    m_moving = w;
    m_moveFrom = w->pos();
    m_move.begin(m_lastPointer, w->pos());
    Q_EMIT moveStarted(w);
    return true;
}

void SkinWindow::endMove() {
    if (!m_move.active()) {
        return;
    }
    m_move.end();
    if (m_moving) {
        Q_EMIT moveFinished(m_moving, m_moveFrom);
    }
}

SkinControl* SkinWindow::controlUnderPointer() const {
    // The last place seen may be stale once the pointer has left.
    SkinControl* front = controlAt(m_lastPointer);
    return front && front->widget()->underMouse() ? front : nullptr;
}

void SkinWindow::setDropHandler(DropHandler handler) {
    m_dropHandler = std::move(handler);
    setAcceptDrops(bool(m_dropHandler));
}

void SkinWindow::addOverlay(QWidget* overlay) {
    m_overlays.emplace_back(overlay);
}

QPixmap SkinWindow::grabContent(const QRect& rect) {
    std::vector<QWidget*> hidden;
    for (const QPointer<QWidget>& overlay : m_overlays) {
        if (overlay && overlay->isVisible()) {
            overlay->hide();
            hidden.push_back(overlay);
        }
    }
    m_plainGrab = true;
    const QPixmap shot = grab(rect);
    m_plainGrab = false;
    for (QWidget* overlay : hidden) {
        overlay->show();
    }
    return shot;
}

void SkinWindow::centerOnPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect s = screen->geometry();
    move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
}

void SkinWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_skin) {
        m_skin->paintBackground(p, size(), devicePixelRatioF());
    } else {
        p.fillRect(rect(), palette().button());
    }
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
    trackPointer(event);
    // The background moves the window, since the skin has no title bar.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (!windowHandle() || !windowHandle()->startSystemMove()) {
        m_windowGrab = event->globalPosition().toPoint() - pos();
    }
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
    trackPointer(event);
    if (m_windowGrab && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_windowGrab);
    }
}

void SkinWindow::mouseReleaseEvent(QMouseEvent* event) {
    trackPointer(event);
    m_windowGrab.reset();
    if (!(event->buttons() & Qt::LeftButton)) {
        endMove();
    }
}

void SkinWindow::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the window and Enter does not move the focus.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (offerKey(event, false)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SkinWindow::offerKey(QKeyEvent* event, bool beforeFocusWidget) {
    // The keys a text box passes on stay unhandled: the handler saw them first.
    const QWidget* focus = focusWidget();
    const bool inTextBox = focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
    if (!m_keyHandler || (inTextBox && !beforeFocusWidget)) {
        return false;
    }
    return m_keyHandler(event, inTextBox);
}

void SkinWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!takeDrop(event, event->position().toPoint())) {
        event->ignore();
    }
}

void SkinWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!takeDrop(event, event->position().toPoint())) {
        event->ignore();
    }
}

void SkinWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    Q_EMIT dragEnded();
    QWidget::dragLeaveEvent(event);
}

void SkinWindow::dropEvent(QDropEvent* event) {
    if (!takeDrop(event, event->position().toPoint())) {
        event->ignore();
    }
    Q_EMIT dragEnded();
}

bool SkinWindow::takeDrop(QDropEvent* event, QPoint windowPos) {
    // Only copies: a move would let the source delete the user's file.
    const bool copyable = event->possibleActions() & Qt::CopyAction;
    const bool dropped = event->type() == QEvent::Drop;
    if (!copyable || !m_dropHandler ||
        !m_dropHandler(event->mimeData(), windowPos, dropped, event->modifiers())) {
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

SkinControl* SkinWindow::controlOf(const QWidget* widget) const {
    for (SkinControl* c : m_controls) {
        if (c->widget() == widget) {
            return c;
        }
    }
    return nullptr;
}

// The skin's badge says what it is when the pointer rests on it.
bool SkinWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_skin) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRect badge = m_skin->badgeRect(size()).toAlignedRect();
        const QString& tip = m_skin->settings().badgeToolTip;
        if (!tip.isEmpty() && badge.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), skin::toolTipText(tip), this, badge);
            return true;
        }
    }
    return QWidget::event(event);
}

bool SkinWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && filterInput(static_cast<QWidget*>(watched), event)) {
        return true;
    }
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
        type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        trackPointer(mouse);
        if (type == QEvent::MouseMove) {
            const bool wasMoving = m_move.active();
            routeMove(mouse);
            // A button that holds the press would otherwise stay drawn pressed:
            // the move takes every event up to the release.
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (button && !wasMoving && m_move.active()) {
                button->setDown(false);
            }
            return m_move.active();
        }
        if (type == QEvent::MouseButtonRelease && m_move.active() &&
            !(mouse->buttons() & Qt::LeftButton)) {
            endMove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shift+F10 asks for the control's menu; other keys go to the key handler.
bool SkinWindow::filterKey(QWidget* watched, QKeyEvent* key) {
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier &&
        offerMenu(watched, watched->rect().center())) {
        return true;
    }
    return offerKey(key, watched == focusWidget());
}

// A text box still takes the dragged text that the handler leaves, but not files that can
// only be moved: their source would delete them.
bool SkinWindow::filterDrop(QWidget* watched, QDropEvent* drop) {
    bool taken = takeDrop(drop, watched->mapTo(this, drop->position().toPoint()));
    if (!taken && !(drop->possibleActions() & Qt::CopyAction) && drop->mimeData()->hasUrls()) {
        drop->ignore();
        taken = true;
    }
    if (drop->type() == QEvent::Drop) {
        Q_EMIT dragEnded();
    }
    return taken;
}

// Keys, drops, the wheel and menus that reach a control before the window sees them.
bool SkinWindow::filterInput(QWidget* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::Wheel:
        return offerWheel(watched, static_cast<QWheelEvent*>(event));
    case QEvent::ContextMenu: {
        // The menu key gives the pointer's place, wherever the pointer is: the box's centre.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        const bool byMouse = menu->reason() == QContextMenuEvent::Mouse;
        return offerMenu(watched, byMouse ? menu->pos() : watched->rect().center());
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return filterDrop(watched, static_cast<QDropEvent*>(event));
    case QEvent::DragLeave:
        Q_EMIT dragEnded();
        return false;
    case QEvent::ToolTip:
        return showToolTip(watched, static_cast<QHelpEvent*>(event)->globalPos());
    case QEvent::MouseButtonPress: {
        // A press on a picture box takes the focus from any text box, so that the keys then
        // reach the key handler: the box's own focus when it takes one, else the window's.
        const SkinControl* control = controlOf(watched);
        if (control && control->kind() == ControlKind::Picture &&
            !(watched->focusPolicy() & Qt::ClickFocus)) {
            setFocus(Qt::MouseFocusReason);
        }
        return false;
    }
    default:
        return false;
    }
}

bool SkinWindow::offerWheel(QWidget* watched, QWheelEvent* event) {
    SkinControl* control = controlOf(watched);
    if (!m_wheelHandler || !control || m_move.active()) {
        return false;
    }
    const QPoint at = watched->mapTo(this, event->position().toPoint());
    if (!m_wheelHandler(control, at, event)) {
        return false;
    }
    event->accept();
    return true;
}

bool SkinWindow::offerMenu(QWidget* watched, QPoint localPos) {
    SkinControl* control = controlOf(watched);
    return m_menuHandler && control && !m_move.active() &&
           m_menuHandler(control, watched->mapTo(this, localPos));
}

// In lines of about 30 characters rather than one line as wide as the screen. Broken when it
// shows, as measuring the text takes the tool tip font, which nothing else needs at start.
bool SkinWindow::showToolTip(QWidget* control, QPoint globalPos) {
    if (control->toolTip().isEmpty()) {
        return false;
    }
    QToolTip::showText(globalPos, skin::toolTipText(control->toolTip()), control, {},
                       control->toolTipDuration());
    return true;
}

void SkinWindow::trackPointer(QMouseEvent* event) {
    m_lastPointer = mapFromGlobal(event->globalPosition()).toPoint();
    m_lastButtons = event->buttons();
}

void SkinWindow::routeMove(QMouseEvent* event) {
    if (m_move.active()) {
        if (!(event->buttons() & Qt::LeftButton)) {
            endMove();
        } else if (m_moving) {
            m_moving->move(m_move.placeFor(m_lastPointer));
            Q_EMIT moved(m_moving);
        }
        return;
    }
    if (auto* picture = dynamic_cast<SkinPicture*>(controlAt(m_lastPointer))) {
        Q_EMIT picture->pointerMoved();
    }
}

} // namespace pelomir
