/*
 * Paints a translucent ring with shaded corners into a pixmap and copies that pixmap to the widget
 * at each repaint. The widget starts hidden until showOver() places and raises it. paintEvent()
 * calls render() again when the size or pixel ratio no longer matches m_cache.
 */
#include "platform/skin/CircleGuide.h"

#include <QPainter>
#include <QPainterPath>

namespace pelomir {

namespace {

const QColor kShade(0, 0, 0, 64);
const QColor kRing(255, 255, 255, 165);
const QColor kRingShadow(0, 0, 0, 60);

} // namespace

CircleGuide::CircleGuide(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CircleGuide::showOver(const QRect& area) {
    setGeometry(area);
    raise();
    show();
}

void CircleGuide::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    if (m_cache.isNull() || m_cache.deviceIndependentSize() != QSizeF(size()) ||
        !qFuzzyCompare(m_cache.devicePixelRatio(), dpr)) {
        m_cache = render();
    }
    QPainter(this).drawPixmap(0, 0, m_cache);
}

QPixmap CircleGuide::render() const {
    const qreal dpr = devicePixelRatioF();
    // The pixmap is sized in device pixels: 100 logical pixels at ratio 1.5 give 150. Painting
    // below stays in logical units once the ratio is set.
    QPixmap pixmap((QSizeF(size()) * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect());
    QPainterPath corners;
    corners.addRect(circle);
    QPainterPath disc;
    disc.addEllipse(circle);
    p.fillPath(corners.subtracted(disc), kShade);
    // A light line with a dark one just outside reads on light and dark avatars alike.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRingShadow, 1.0));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(kRing, 1.0));
    // Insets of 0.5 and 1.5 put the dark pen on the outermost pixel and the light pen on the next
    // one inward.
    p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    return pixmap;
}

} // namespace pelomir
