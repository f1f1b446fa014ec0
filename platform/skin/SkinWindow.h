#pragma once

#include "platform/skin/MoveTracker.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QDropEvent;
class QMimeData;
class QWheelEvent;

namespace pelomir {

class SkinControl;
class SkinFrame;

// The main window as the skin draws it: no system frame, a background from
// the skin control's settings, and the skinned controls as child widgets in
// stacking order. It routes pointer movement to the front-most control, so a
// picture box hears the pointer even while another control holds the button.
// Keys, data dragged onto the window, the wheel over a control and a control's menu (right
// button, menu key, Shift+F10) go to the handlers set here. The controls' tool tips
// show in short lines.
class SkinWindow : public QWidget {
    Q_OBJECT
public:
    // True when the handler takes the key. A key meant for a text box is
    // offered once, before the box sees it (inTextBox); the box gets what
    // the handler leaves.
    using KeyHandler = std::function<bool(QKeyEvent* event, bool inTextBox)>;
    // True when the handler takes the data dropped at a point in window
    // coordinates, or, while the data is only dragged over, would take it.
    using DropHandler = std::function<bool(const QMimeData* data, QPoint windowPos, bool dropped,
                                           Qt::KeyboardModifiers modifiers)>;

    // True when the handler takes the wheel turned over a control, the pointer at a point in
    // window coordinates.
    using WheelHandler =
        std::function<bool(SkinControl* control, QPoint windowPos, const QWheelEvent* event)>;
    // True when the handler shows the control's menu at a point in window coordinates: asked
    // for by the right button, the menu key or Shift+F10 (then at the control's centre).
    using MenuHandler = std::function<bool(SkinControl* control, QPoint windowPos)>;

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
    // Front-most control under the pointer; nullptr while the pointer is over
    // none, or outside the window.
    SkinControl* controlUnderPointer() const;

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setDropHandler(DropHandler handler);
    void setWheelHandler(WheelHandler handler) { m_wheelHandler = std::move(handler); }
    void setMenuHandler(MenuHandler handler) { m_menuHandler = std::move(handler); }

    // A widget drawn over the controls for the user's eyes only: grabContent()
    // leaves it out.
    void addOverlay(QWidget* overlay);
    // What the window shows inside the rectangle, overlays and marks left out.
    QPixmap grabContent(const QRect& rect);
    // False while grabContent() draws: controls then leave out their focus and drop marks.
    bool marksShown() const { return !m_plainGrab; }

    void centerOnPrimaryScreen();

Q_SIGNALS:
    // A control follows the pointer from now on / has moved / was let go.
    void moveStarted(QWidget* control);
    void moved(QWidget* control);
    void moveFinished(QWidget* control, QPoint from);
    // What was dragged over the window has left it, or was dropped.
    void dragEnded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackPointer(QMouseEvent* event);
    void routeMove(QMouseEvent* event);
    void endMove();
    bool offerKey(QKeyEvent* event, bool beforeFocusWidget);
    bool takeDrop(QDropEvent* event, QPoint windowPos);
    SkinControl* controlOf(const QWidget* widget) const;
    bool filterInput(QWidget* watched, QEvent* event);
    bool filterKey(QWidget* watched, QKeyEvent* key);
    bool filterDrop(QWidget* watched, QDropEvent* drop);
    bool offerWheel(QWidget* watched, QWheelEvent* event);
    bool offerMenu(QWidget* watched, QPoint localPos);
    bool showToolTip(QWidget* control, QPoint globalPos);

    SkinFrame* m_skin = nullptr;
    std::vector<SkinControl*> m_controls;
    MoveTracker m_move;
    QPointer<QWidget> m_moving;
    QPoint m_moveFrom;
    QPoint m_lastPointer;
    Qt::MouseButtons m_lastButtons;
    // Where the pointer holds the window when the system cannot move it.
    std::optional<QPoint> m_windowGrab;
    KeyHandler m_keyHandler;
    DropHandler m_dropHandler;
    WheelHandler m_wheelHandler;
    MenuHandler m_menuHandler;
    std::vector<QPointer<QWidget>> m_overlays;
    bool m_plainGrab = false;
};

} // namespace pelomir
