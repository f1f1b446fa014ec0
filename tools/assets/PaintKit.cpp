/*
 * Holds the basic tools for generated pictures: repeatable random numbers, oversized rendering,
 * blur, grain, colour mixing, dot screens and fitted text. Rng keeps just a running state, so the
 * same seed and the same order of calls give the same numbers. Blur and grain change an image in
 * place through its raw 32-bit pixels, so no painter may be active on it. Functions that take a
 * painter restore its state.
 */
#include "tools/assets/PaintKit.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pelomir::assets {

quint64 Rng::next() {
    // The SplitMix64 generator: the state moves on by a fixed odd step and the mixing is done on a
    // copy, so a seed of 0 works as well.
    m_state += 0x9e3779b97f4a7c15ULL;
    quint64 z = m_state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result
    // can be 0 but stays below 1.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::gauss() {
    // Irwin-Hall sum of four uniforms: variance 1/3, so scale by sqrt(3).
    const double sum = uniform() + uniform() + uniform() + uniform();
    // The sum lies in 0..4 with mean 2, so the result is centred on 0 and cannot go beyond about
    // 3.46 either way.
    return (sum - 2.0) * 1.7320508075688772;
}

QImage renderSupersampled(QSize size, int factor, const PaintFn& paint, QColor background) {
    QImage big(size * factor, QImage::Format_ARGB32_Premultiplied);
    big.fill(background);
    {
        QPainter p(&big);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
        // Lets `paint` work in logical pixels whatever the factor is. The block ends the painter
        // before the image is scaled or returned.
        p.scale(factor, factor);
        paint(p);
    }
    if (factor == 1) {
        return big;
    }
    return big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

// One running-sum box pass over `count` samples spaced `step` apart, clamping at the ends.
void boxLine(quint8* data, int count, int step, int radius, std::vector<int>& tmp) {
    tmp.resize(size_t(count) * 4);
    const int window = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        // Positions past an end repeat the end sample, so edges do not fade towards black.
        auto at = [&](int i) { return int(data[std::clamp(i, 0, count - 1) * step + c]); };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < count; ++i) {
            // Results go to tmp because the running sum still needs the old samples. Adding half
            // the window rounds to nearest: samples 0, 0, 90 with radius 1 give (90 + 1) / 3 = 30.
            tmp[size_t(i) * 4 + size_t(c)] = (sum + window / 2) / window;
            // Sliding the window by one sample takes two reads, so the cost does not grow with the
            // radius.
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            data[i * step + c] = quint8(tmp[size_t(i) * 4 + size_t(c)]);
        }
    }
}

} // namespace

void boxBlur(QImage& image, int radius, int passes) {
    if (radius < 1) {
        return;
    }
    std::vector<int> tmp;
    const int w = image.width();
    const int h = image.height();
    const int stride = int(image.bytesPerLine());
    quint8* bits = image.bits();
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            // Rows step 4 bytes from pixel to pixel and columns a whole stride; a horizontal and a
            // vertical pass together make a square blur. Averaging the four bytes separately suits
            // premultiplied pixels, where clear ones add no colour.
            boxLine(bits + y * stride, w, 4, radius, tmp);
        }
        for (int x = 0; x < w; ++x) {
            boxLine(bits + x * 4, h, stride, radius, tmp);
        }
    }
}

void addGrain(QImage& image, double amplitude, quint64 seed) {
    Rng rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset serves all three colours, so the grain changes brightness and not hue,
            // apart from channels that hit 0 or 255.
            const int d = int(std::lround(rng.gauss() * amplitude));
            const QRgb c = line[x];
            line[x] = qRgba(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                            std::clamp(qBlue(c) + d, 0, 255), qAlpha(c));
        }
    }
}

QColor mix(const QColor& a, const QColor& b, double t) {
    const double s = 1.0 - t;
    return QColor::fromRgbF(
        float(a.redF() * s + b.redF() * t), float(a.greenF() * s + b.greenF() * t),
        float(a.blueF() * s + b.blueF() * t), float(a.alphaF() * s + b.alphaF() * t));
}

QLinearGradient goldGradient(QPointF from, QPointF to) {
    QLinearGradient g(from, to);
    // The second bright stop at 0.70, between two darker ones, gives the look of polished metal.
    g.setColorAt(0.00, QColor(0xfb, 0xea, 0xa6));
    g.setColorAt(0.28, QColor(0xe8, 0xc0, 0x5a));
    g.setColorAt(0.52, QColor(0xb8, 0x86, 0x25));
    g.setColorAt(0.70, QColor(0xe3, 0xb8, 0x4f));
    g.setColorAt(1.00, QColor(0x96, 0x68, 0x16));
    return g;
}

void halftone(QPainter& p, const QPainterPath& area, const QColor& colour, double spacing,
              double angleDeg, const RadiusFn& radius) {
    const QRectF box = area.boundingRect();
    const QPointF centre = box.center();
    // Half the diagonal plus one step, so the grid covers the box's corners at any angle. A 300 by
    // 400 box with spacing 10 gives 260 and n = 27.
    const double reach = std::hypot(box.width(), box.height()) / 2 + spacing;
    const double a = angleDeg * M_PI / 180.0;
    const QPointF u(std::cos(a) * spacing, std::sin(a) * spacing);
    const QPointF v(-u.y(), u.x());
    const int n = int(reach / spacing) + 1;
    p.save();
    p.setClipPath(area, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = -n; i <= n; ++i) {
        for (int j = -n; j <= n; ++j) {
            const QPointF at = centre + u * i + v * j;
            // Called for grid points outside the box too, so the callback must cope with them. The
            // widened box below keeps dots whose centre is outside but whose edge may reach in.
            const double r = radius(at);
            if (r > 0.05 && box.adjusted(-r, -r, r, r).contains(at)) {
                p.drawEllipse(at, r, r);
            }
        }
    }
    p.restore();
}

QFont pixelFont(const QString& family, int weight, double pixelSize) {
    QFont f(family);
    f.setWeight(QFont::Weight(weight));
    // Qt takes whole pixel sizes above zero, so 0.3 becomes 1.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box, bool stretch) {
    QPainterPath raw;
    raw.addText(0, 0, font, text);
    const QRectF r = raw.boundingRect();
    // Empty or blank text has no outline to measure, and the divisions below would be by zero.
    if (r.isEmpty()) {
        return raw;
    }
    double sx = box.width() / r.width();
    double sy = box.height() / r.height();
    if (!stretch) {
        // The smaller factor keeps the proportions: an outline of 200 by 50 in a 100 by 100 box is
        // scaled by 0.5 to 100 by 25.
        sx = sy = std::min(sx, sy);
    }
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(sx, sy);
    // Centres the drawn outline itself, not the font's line height, so text without descenders
    // also sits in the middle.
    t.translate(-r.center().x(), -r.center().y());
    return t.map(raw);
}

} // namespace pelomir::assets
