#pragma once

#include "platform/skin/SkinControl.h"

#include <QLineEdit>

namespace pelomir {

// 编辑框EX: Qt's line editing (selection, clipboard, input methods) on a
// skinned face. Property 8 is the text as typed.
class SkinEdit : public QLineEdit, public SkinControl {
    Q_OBJECT
public:
    SkinEdit(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    QVariant property(int id) const override;
    bool setProperty(int id, const QVariant& value) override;

    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pelomir
