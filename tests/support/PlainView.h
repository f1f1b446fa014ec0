#pragma once

#include "features/EditorView.h"

namespace pelomir::test {

// The window as the features see it, without a window: what they set is kept for the test to
// read, and drops and pastes go to the layer `under`.
class PlainView : public EditorView {
public:
    explicit PlainView(Layer target = Layer::Avatar, QString ownHint = {})
        : under(target), hint(std::move(ownHint)) {}

    Layer layerAt(QPoint) const override { return under; }
    Layer layerUnderPointer() const override { return under; }
    void markDropTarget(std::optional<Layer> layer) override { marked = layer; }
    bool iconDragging() const override { return dragging; }
    void showGuide(bool shown) override { guide = shown; }
    bool guideShown() const override { return guide; }
    QString hintText() const override { return hint; }
    void setHintText(const QString& text) override { hint = text; }
    ScreenLook screenLook() const override { return {}; }
    QRect windowArea() const override { return window; }

    Layer under;
    QString hint;
    std::optional<Layer> marked;
    bool dragging = false;
    bool guide = false;
    QRect window; // none: no limit
};

} // namespace pelomir::test
