#pragma once

#include "platform/skin/MoveTracker.h"

#include <QPointer>
#include <QWidget>

#include <optional>

#include <vector>

namespace pelomir {

class SkinControl;
class SkinFrame;

// The main window as the skin draws it: no system frame, a background from
// the skin control's settings, and the skinned controls as child widgets in
// stacking order. It routes pointer movement to the front-most control, so a
// picture box hears the pointer even while another control holds the button.
class SkinWindow : public QWidget {
    Q_OBJECT
public:
    explicit SkinWindow(QWidget* parent = nullptr);

    // The skin takes over the window's look from this call on.
    void attachSkin(SkinFrame* frame);
    SkinFrame* skin() const { return m_skin; }

    // Registers a control created on this window.
    void addControl(SkinControl* control);
    // Puts the visual controls in stacking order, first on top.
    void setStackingOrder(const std::vector<SkinControl*>& frontToBack);
    const std::vector<SkinControl*>& controls() const { return m_controls; }

    // Front-most visual control at a point in window coordinates.
    SkinControl* controlAt(QPoint windowPos) const;

    // Starts a move of the control that follows the pointer until the left
    // button is released. Without the left button held nothing moves.
    bool beginMove(SkinControl* control);
    bool moving() const { return m_move.active(); }

    QPoint lastPointer() const { return m_lastPointer; }
    Qt::MouseButtons lastButtons() const { return m_lastButtons; }

    void centerOnPrimaryScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackPointer(QMouseEvent* event);
    void routeMove(QMouseEvent* event);

    SkinFrame* m_skin = nullptr;
    std::vector<SkinControl*> m_controls;
    MoveTracker m_move;
    QPointer<QWidget> m_moving;
    QPoint m_lastPointer;
    Qt::MouseButtons m_lastButtons;
    // Where the pointer holds the window when the system cannot move it.
    std::optional<QPoint> m_windowGrab;
};

} // namespace pelomir
