#pragma once

#include "platform/skin/SkinControl.h"

#include <QLineEdit>
#include <QPointer>

namespace pelomir {

class SkinButton;

// 编辑框EX: Qt's line editing (selection, clipboard, input methods) on a
// skinned face.
class SkinEdit : public QLineEdit, public SkinControl {
    Q_OBJECT
public:
    SkinEdit(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    void setTextColor(const QColor& color);
    // The button that Enter in the box stands for: it shows as the default button while the
    // box has the focus.
    void setDefaultButton(SkinButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<SkinButton> m_defaultButton;
};

} // namespace pelomir
