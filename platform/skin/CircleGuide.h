#pragma once

#include <QPixmap>
#include <QWidget>

namespace pelomir {

// A faint ring over a square area where a round avatar ends, the corners
// outside it a shade darker. It never takes the pointer, so whatever lies
// below still gets pressed and dropped on.
class CircleGuide : public QWidget {
    Q_OBJECT
public:
    explicit CircleGuide(QWidget* parent);

    // Shows the ring over the area, above every other child of the parent.
    void showOver(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap render() const;

    // The ring drawn once per size and pixel ratio: a drag repaints it often.
    QPixmap m_cache;
};

} // namespace pelomir
