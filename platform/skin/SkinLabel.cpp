#include "platform/skin/SkinLabel.h"

#include "platform/skin/SkinStyle.h"

#include <QPainter>

namespace pelomir {

SkinLabel::SkinLabel(const QString& name, QWidget* parent)
    : QWidget(parent), SkinControl(ControlKind::Label, name) {
    setObjectName(name);
    setFont(skin::defaultFont());
}

void SkinLabel::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    update();
}

void SkinLabel::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void SkinLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void SkinLabel::paintEvent(QPaintEvent*) {
    // Nothing is filled: the widget is not opaque, so the background stays
    // whatever lies behind it.
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_textColor);
    // Broken as the tool tips are, never inside a word.
    const QString lines = skin::wrapText(m_text, QFontMetrics(font()), width());
    p.drawText(rect(), int(m_alignment), lines);
}

} // namespace pelomir
