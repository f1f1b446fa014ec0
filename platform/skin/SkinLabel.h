/*
 * Setters store the text, colour and alignment and schedule a repaint, and paintEvent draws from
 * those fields with the font the widget itself carries.
 */
#pragma once

#include "platform/skin/SkinControl.h"

#include <QColor>
#include <QWidget>

namespace pelomir {

// 标签EX: text on a transparent background; what lies behind shows through.
class SkinLabel : public QWidget, public SkinControl {
    Q_OBJECT
public:
    SkinLabel(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    // The text also becomes the accessible name, so screen readers follow every change.
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColor(const QColor& color);
    void setAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_textColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace pelomir
