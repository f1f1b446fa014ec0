#pragma once

#include "platform/skin/SkinControl.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace pelomir {

// 图片框EX: shows a picture over a transparent background. What it shows comes from its
// content function, asked on every repaint for the picture at the screen's device pixel
// ratio, so the box stays sharp on every screen; update() after the content changed. It
// hears every pointer movement over it (sent by the window, which knows what is in front).
class SkinPicture : public QWidget, public SkinControl {
    Q_OBJECT
public:
    // The picture for a device pixel ratio, tagged with that ratio; null for none.
    using Content = std::function<QImage(qreal devicePixelRatio)>;

    SkinPicture(const QString& name, QWidget* parent);

    QWidget* widget() override { return this; }

    void setContent(Content content);

    // Marked as the box that a picture dragged over the window would go to. This mark and the
    // keyboard focus mark are for the eyes only: the window's plain grabs leave them out.
    void setDropTarget(bool on);
    bool isDropTarget() const { return m_dropTarget; }
    // The left button went down on the box and is still held.
    bool pressHeld() const { return m_pressed; }

Q_SIGNALS:
    void pointerMoved();
    // The box was moved to another place in its window (a drag, undo, or a program's move).
    void placeChanged(QPoint pos);
    // The left button went down at a point of the box, before any drag; or went down a
    // second time there, quickly.
    void pressed(QPoint at);
    void doubleClicked(QPoint at);
    // The left button, pressed on the box, moves: by how far from the press, up to the release.
    void dragStarted();
    void dragged(QPoint by);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Presses stay with the box; passed on, they would move the whole window.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool marksShown() const;

    Content m_content;
    bool m_dropTarget = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressAt;
};

} // namespace pelomir
