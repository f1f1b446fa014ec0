#pragma once

#include "features/AvatarDocument.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace pelomir {

// How the screen shows the avatar box: its device pixel ratio, and what lies behind the box
// (drawn at that ratio), which shows through a picture's transparent pixels.
struct ScreenLook {
    qreal devicePixelRatio = 1;
    QImage backdrop;
};

// What the features need of the window that shows the document, and nothing of its widgets.
class EditorView {
public:
    virtual ~EditorView() = default;

    // The layer that a picture dropped at a window point, or pasted with the pointer over
    // the window, goes to: the icon's over the icon, otherwise the avatar's.
    virtual Layer layerAt(QPoint windowPos) const = 0;
    virtual Layer layerUnderPointer() const = 0;
    // Marks the box that a dragged picture would go to; none for nothing.
    virtual void markDropTarget(std::optional<Layer> layer) = 0;
    // Whether the icon follows the pointer now.
    virtual bool iconDragging() const = 0;
    // The round-avatar guide over the avatar box.
    virtual void showGuide(bool shown) = 0;
    virtual bool guideShown() const = 0;
    // The hint line's text.
    virtual QString hintText() const = 0;
    virtual void setHintText(const QString& text) = 0;
    virtual ScreenLook screenLook() const = 0;
    // The window's area in box coordinates, which the icon never quite leaves; none for no
    // limit.
    virtual QRect windowArea() const { return {}; }
};

} // namespace pelomir
