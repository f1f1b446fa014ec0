/*
 * Adapts the window's controls to the interface through which the features ask about layers, hint,
 * guide and backdrop.
 */
#pragma once

#include "app/WindowControls.h"
#include "features/EditorView.h"

namespace pelomir {

class SkinPicture;

// The main window as the features see it.
class WindowView : public EditorView {
public:
    explicit WindowView(const WindowControls& controls) : m_c(controls) {}

    Layer layerAt(QPoint windowPos) const override;
    Layer layerUnderPointer() const override;
    void markDropTarget(std::optional<Layer> layer) override;
    bool iconDragging() const override;
    void showGuide(bool shown) override;
    bool guideShown() const override;
    QString hintText() const override;
    void setHintText(const QString& text) override;
    ScreenLook screenLook() const override;
    QRect windowArea() const override;

    SkinPicture* box(Layer layer) const;

private:
    // A reference, so the controls must outlive the view; pointers filled in after construction
    // are still seen here.
    const WindowControls& m_c;
};

} // namespace pelomir
