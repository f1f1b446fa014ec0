/*
 * Draws a button from its current state and lets Enter click it. paintEvent() collects hover,
 * press, focus, default and enabled state afresh each time, so the setters and the enter and leave
 * handlers need only request a repaint. The default mark affects drawing alone; keyPressEvent()
 * does not consult it.
 */
#include "platform/skin/SkinButton.h"

#include "platform/skin/SkinStyle.h"

#include <QKeyEvent>
#include <QPainter>

namespace pelomir {

SkinButton::SkinButton(const QString& name, QWidget* parent)
    : QAbstractButton(parent), SkinControl(ControlKind::Button, name) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFont(skin::defaultFont());
}

void SkinButton::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void SkinButton::setDefault(bool isDefault) {
    if (isDefault != m_default) {
        m_default = isDefault;
        update();
    }
}

void SkinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    skin::ButtonState state;
    state.hovered = underMouse();
    state.pressed = isDown();
    state.focused = hasFocus();
    state.isDefault = m_default;
    state.enabled = isEnabled();
    skin::paintButtonFace(p, rect(), state);
    p.setFont(font());
    p.setPen(isEnabled() ? m_textColor : QColor(150, 150, 150));
    // The caption moves down one pixel while the button is pressed.
    const QRect textRect = rect().translated(state.pressed ? QPoint(0, 1) : QPoint());
    QString caption = text();
    // Each CR LF pair becomes a single line feed, the line break that drawText() understands.
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    p.drawText(textRect, Qt::AlignCenter, caption);
}

void SkinButton::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button too, as users expect of a dialog-like window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Holding Enter down clicks once; the repeats are swallowed here and reach neither the
        // base class nor the parent.
        if (!event->isAutoRepeat()) {
            animateClick();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SkinButton::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace pelomir
