#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSize>
#include <functional>

class QPainter;

namespace pelomir::assets {

// Splitmix64: a fixed, library-independent sequence, so every run paints the same pixels.
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next();
    double uniform(); // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double gauss(); // roughly normal, mean 0, deviation 1

private:
    quint64 m_state;
};

using PaintFn = std::function<void(QPainter&)>;
using RadiusFn = std::function<double(QPointF)>;

// Paints in logical coordinates of `size` on a canvas `factor` times larger, then
// area-averages down: cleaner edges and gradients than painting at the final size.
QImage renderSupersampled(QSize size, int factor, const PaintFn& paint,
                          QColor background = Qt::transparent);

// Three box passes approximate a Gaussian; works on any 32-bit format.
void boxBlur(QImage& image, int radius, int passes = 3);

// Monochrome film grain of about +-amplitude levels on an opaque 32-bit image.
void addGrain(QImage& image, double amplitude, quint64 seed);

QColor mix(const QColor& a, const QColor& b, double t);

// Polished-metal gold running from `from` to `to`.
QLinearGradient goldGradient(QPointF from, QPointF to);

// Ben-Day dots inside `area` on a grid rotated by `angleDeg`; `radius` may return 0.
void halftone(QPainter& p, const QPainterPath& area, const QColor& colour, double spacing,
              double angleDeg, const RadiusFn& radius);

QFont pixelFont(const QString& family, int weight, double pixelSize);

// Outline of `text` scaled to fit `box` and centred there; `stretch` fills the box exactly.
QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box,
                        bool stretch = false);

} // namespace pelomir::assets
