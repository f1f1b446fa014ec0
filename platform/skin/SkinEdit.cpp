/*
 * Paints a skinned face beneath Qt's own line editing and ties a button's default mark to the
 * keyboard focus. The focus handlers let QLineEdit react first, then switch the mark on or off.
 */
#include "platform/skin/SkinEdit.h"

#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinStyle.h"

#include <QPainter>

namespace pelomir {

SkinEdit::SkinEdit(const QString& name, QWidget* parent)
    : QLineEdit(parent), SkinControl(ControlKind::Edit, name) {
    setObjectName(name);
    setFrame(false);
    setFont(skin::defaultFont());
    setTextMargins(6, 0, 6, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette pal = palette();
    // A transparent base keeps QLineEdit's painting from covering the skinned face.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Highlight, skin::kAccent);
    setPalette(pal);
}

void SkinEdit::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void SkinEdit::paintEvent(QPaintEvent* event) {
    {
        // This painter must be gone before QLineEdit::paintEvent() opens its own on the same
        // widget, hence the inner scope.
        QPainter p(this);
        skin::paintEditFace(p, rect(), hasFocus());
    }
    QLineEdit::paintEvent(event);
}

void SkinEdit::setDefaultButton(SkinButton* button) {
    // The previous button loses its mark before the new one takes over; null just detaches. A
    // destroyed button reads as null through the QPointer.
    if (m_defaultButton) {
        m_defaultButton->setDefault(false);
    }
    m_defaultButton = button;
    if (button) {
        button->setDefault(hasFocus());
    }
}

void SkinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_defaultButton) {
        m_defaultButton->setDefault(true);
    }
}

void SkinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_defaultButton) {
        m_defaultButton->setDefault(false);
    }
}

} // namespace pelomir
