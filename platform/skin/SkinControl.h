#pragma once

#include <QString>

class QWidget;

namespace pelomir {

enum class ControlKind { Frame, Button, Label, Edit, Picture, FileDialog };

// What every skinned control shares: a kind and a name, which is also the widget's object
// name. Visual kinds are also QWidgets; widget() gives that widget, or nullptr for the skin
// frame, which only describes how the window is drawn.
class SkinControl {
public:
    SkinControl(ControlKind kind, QString name);
    virtual ~SkinControl() = default;
    SkinControl(const SkinControl&) = delete;
    SkinControl& operator=(const SkinControl&) = delete;

    ControlKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    virtual QWidget* widget() { return nullptr; }
    const QWidget* widget() const { return const_cast<SkinControl*>(this)->widget(); }

private:
    ControlKind m_kind;
    QString m_name;
};

} // namespace pelomir
