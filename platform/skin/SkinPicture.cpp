/*
 * Draws a picture box and turns mouse events into press, drag and double-click signals. The box
 * keeps a content function instead of an image, and painting asks that function for the picture
 * before laying the drop or focus mark over it. A press records its place and starts the hold that
 * later moves measure from; in an ordinary drag listeners hear pressed, dragStarted, dragged and
 * then dragFinished.
 */
#include "platform/skin/SkinPicture.h"

#include "platform/skin/SkinStyle.h"
#include "platform/skin/SkinWindow.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace pelomir {

namespace {

// Screen readers announce a picture box as a picture with its accessible name.
QAccessibleInterface* accessiblePicture(const QString& className, QObject* object) {
    // Qt tries an object's base class names too, so subclasses match; null leaves the object to
    // other factories.
    if (className == QLatin1String(SkinPicture::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}

} // namespace

SkinPicture::SkinPicture(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(ControlKind::Picture, name) {
    setObjectName(name);
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessiblePicture);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void SkinPicture::setContent(Content content) {
    m_content = std::move(content);
    update();
}

void SkinPicture::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT placeChanged(pos());
}

void SkinPicture::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressAt = event->position();
        Q_EMIT pressed(event->position().toPoint());
    }
}

void SkinPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        m_pressed = false; // the release went elsewhere
    }
    if (!m_pressed) {
        return;
    }
    // There is no minimum distance: the first move with the button held starts the drag.
    if (!m_dragging) {
        m_dragging = true;
        Q_EMIT dragStarted();
    }
    // Measured from the press, not from the previous move: pressed at (10, 10) and now at (25, 14)
    // gives (15, 4).
    Q_EMIT dragged((event->position() - m_pressAt).toPoint());
}

void SkinPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        return;
    }
    // Cleared before the signal, so pressHeld() is already false when dragFinished is heard.
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        Q_EMIT dragFinished();
    }
}

void SkinPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event); // a press as well
    if (event->button() == Qt::LeftButton) {
        Q_EMIT doubleClicked(event->position().toPoint());
    }
}

void SkinPicture::setDropTarget(bool on) {
    if (on != m_dropTarget) {
        m_dropTarget = on;
        update();
    }
}

void SkinPicture::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void SkinPicture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool SkinPicture::marksShown() const {
    const auto* skinWindow = qobject_cast<const SkinWindow*>(window());
    return !skinWindow || skinWindow->marksShown();
}

void SkinPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A screen whose scale changes in place sends no event; asking on every paint follows it.
    const QImage picture = m_content ? m_content(devicePixelRatioF()) : QImage();
    if (!picture.isNull()) {
        // The image carries its pixel ratio, so 300 pixels at ratio 1.5 cover 200 logical ones.
        p.drawImage(QPointF(0, 0), picture);
    }
    if (!marksShown()) {
        return;
    }
    if (m_dropTarget) {
        skin::paintDropMark(p, rect());
    } else if (hasFocus()) {
        skin::paintFocusMark(p, rect());
    }
}

} // namespace pelomir
