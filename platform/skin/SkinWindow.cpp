#include "platform/skin/SkinWindow.h"

#include "platform/skin/SkinControl.h"
#include "platform/skin/SkinFrame.h"
#include "platform/skin/SkinPicture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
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
    for (QWidget* w = childAt(windowPos); w; w = w->parentWidget()) {
        for (SkinControl* c : m_controls) {
            if (c->widget() == w) {
                return c;
            }
        }
        if (w == this) {
            break;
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
    m_move.begin(m_lastPointer, w->pos());
    return true;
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
    if (!windowHandle() || !windowHandle()->startSystemMove()) {
        m_windowGrab = event->globalPosition().toPoint() - pos();
    }
}

void SkinWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_windowGrab && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_windowGrab);
    }
}

void SkinWindow::mouseReleaseEvent(QMouseEvent*) { m_windowGrab.reset(); }

void SkinWindow::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the window and Enter does not move the focus.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SkinWindow::eventFilter(QObject* watched, QEvent* event) {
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
            m_move.end();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SkinWindow::trackPointer(QMouseEvent* event) {
    m_lastPointer = mapFromGlobal(event->globalPosition()).toPoint();
    m_lastButtons = event->buttons();
}

void SkinWindow::routeMove(QMouseEvent* event) {
    if (m_move.active()) {
        if (!(event->buttons() & Qt::LeftButton)) {
            m_move.end();
        } else if (m_moving) {
            m_moving->move(m_move.placeFor(m_lastPointer));
        }
        return;
    }
    SkinControl* front = controlAt(m_lastPointer);
    if (front && front->kind() == ControlKind::Picture) {
        front->fireEvent(SkinPicture::kPointerMovedEvent);
    }
}

} // namespace pelomir
