#include "platform/skin/SkinControl.h"

#include "platform/os/PropertyIds.h"

#include <QRect>
#include <QWidget>

namespace pelomir {

SkinControl::SkinControl(ControlKind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}

QVariant SkinControl::property(int id) const {
    const QWidget* w = widget();
    const QRect r = w ? w->geometry() : m_designRect;
    switch (id) {
    case prop::Left:
        return r.x();
    case prop::Top:
        return r.y();
    case prop::Width:
        return r.width();
    case prop::Height:
        return r.height();
    case prop::Tag:
        return m_tag;
    case prop::Visible:
        return w ? !w->isHidden() : m_visible;
    case prop::Disabled:
        return w ? !w->isEnabled() : m_disabled;
    case prop::MousePointer:
        return m_mousePointer;
    default:
        return {};
    }
}

bool SkinControl::setProperty(int id, const QVariant& value) {
    QWidget* w = widget();
    QRect r = w ? w->geometry() : m_designRect;
    bool ok = true;
    const int n = value.toInt(&ok);
    switch (id) {
    case prop::Left:
    case prop::Top:
    case prop::Width:
    case prop::Height: {
        if (!ok) {
            return false;
        }
        if (id == prop::Left) {
            r.moveLeft(n);
        } else if (id == prop::Top) {
            r.moveTop(n);
        } else if (id == prop::Width) {
            r.setWidth(qMax(0, n));
        } else {
            r.setHeight(qMax(0, n));
        }
        w ? w->setGeometry(r) : void(m_designRect = r);
        return true;
    }
    case prop::Tag:
        m_tag = value.toString();
        return true;
    case prop::Visible:
        w ? w->setVisible(value.toBool()) : void(m_visible = value.toBool());
        return true;
    case prop::Disabled:
        w ? w->setDisabled(value.toBool()) : void(m_disabled = value.toBool());
        return true;
    case prop::MousePointer:
        m_mousePointer = n;
        return ok;
    default:
        return false;
    }
}

void SkinControl::bindEvent(int event, Handler handler) {
    m_handlers[event] = std::move(handler);
}

void SkinControl::fireEvent(int event) {
    const auto it = m_handlers.find(event);
    if (it != m_handlers.end() && it->second) {
        it->second();
    }
}

} // namespace pelomir
