#pragma once

#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>

class QWidget;

namespace pelomir {

enum class ControlKind { Frame, Button, Label, Edit, Picture, FileDialog };

// What every control of the window shares: a kind, a name, numbered
// properties and numbered events. Visual kinds are also QWidgets; widget()
// gives that widget, or nullptr for the non-visual kinds.
class SkinControl {
public:
    using Handler = std::function<void()>;

    SkinControl(ControlKind kind, QString name);
    virtual ~SkinControl() = default;
    SkinControl(const SkinControl&) = delete;
    SkinControl& operator=(const SkinControl&) = delete;

    ControlKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    virtual QWidget* widget() { return nullptr; }
    const QWidget* widget() const { return const_cast<SkinControl*>(this)->widget(); }

    // Invalid QVariant for a number the kind does not have.
    virtual QVariant property(int id) const;
    // False for a number the kind does not have or a value of the wrong type.
    virtual bool setProperty(int id, const QVariant& value);

    void bindEvent(int event, Handler handler);
    bool hasHandler(int event) const { return m_handlers.count(event) != 0; }
    void fireEvent(int event);

private:
    ControlKind m_kind;
    QString m_name;
    QString m_tag;
    int m_mousePointer = 0;
    QRect m_designRect; // place of a non-visual control
    bool m_visible = false;
    bool m_disabled = false;
    std::map<int, Handler> m_handlers;
};

} // namespace pelomir
