#pragma once

#include "platform/skin/SkinControl.h"

#include <QAbstractButton>
#include <QColor>

namespace pelomir {

// 按钮EX: a skinned push button; clicked() on a press and release over it, or Space/Enter
// while it has the focus.
class SkinButton : public QAbstractButton, public SkinControl {
    Q_OBJECT
public:
    SkinButton(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    void setTextColor(const QColor& color);
    // Drawn as the button that Enter presses.
    void setDefault(bool isDefault);
    bool isDefault() const { return m_default; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_textColor = Qt::black;
    bool m_default = false;
};

} // namespace pelomir
