/*
 * Turns drawing functions into finished images and supplies the outlines and motifs they share.
 * Both image makers render at a multiple of the size and scale down; the sticker one then puts a
 * shadow under the result. The path builders draw nothing, so a caller can transform, clip or fill
 * what they return. The character is joined from separate stroke outlines, and the diamond painter
 * fills it twice, once as a shadow and once in gold.
 */
#include "tools/assets/GalleryKit.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace pelomir::assets {

namespace {

// A 512 by 512 picture is drawn at 1024 by 1024, four times the pixels, before it is scaled down.
constexpr int kSupersample = 2;

// Shadow: the picture's own alpha in soft dark grey, a little below it.
QImage withShadow(const QImage& art) {
    // Offset and blur follow the width: 5 and 4 px at 512, 2.5 and 2 px at 256. The image is not
    // enlarged, so a shadow that reaches past the bottom edge is cut off there.
    const double unit = art.width() / 512.0;
    QImage shadow(art.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // Filling with SourceIn swaps the art's colours for the dark tint but keeps its shape: an
        // opaque pixel ends with alpha 90, a half transparent one with about 45. The block ends
        // this painter before boxBlur writes to the pixels directly.
        QPainter p(&shadow);
        p.drawImage(QPointF(0, 5 * unit), art);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor(20, 10, 10, 90));
    }
    // At least 1, because boxBlur does nothing for a smaller radius and the shadow of a tiny
    // picture would stay hard.
    boxBlur(shadow, std::max(1, int(std::lround(4 * unit))));
    QPainter p(&shadow);
    p.drawImage(0, 0, art);
    return shadow;
}

using Stroke = std::vector<QPointF>;

// Needs at least one point, since front() on an empty vector is undefined. The result is the
// outline of the stroked line, ready to be filled or joined with others. Corners stay sharp while
// free ends are round.
QPainterPath brush(const Stroke& points, double width) {
    QPainterPath line(points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        line.lineTo(points[i]);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(line);
}

// A stroke that swells from a thin start to a round end, like a brush pressed down.
QPainterPath dot(QPointF from, QPointF to, double width) {
    QPainterPath tip;
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // n is half the width at right angles to the stroke: from (0, 0) to (0, 10) with width 4 it is
    // (-2, 0), so the wedge ends at x = -2 and x = 2. The two points must differ, as len is a
    // divisor.
    const QPointF n(-d.y() / len * width / 2, d.x() / len * width / 2);
    tip.moveTo(from);
    tip.lineTo(to + n);
    tip.lineTo(to - n);
    tip.closeSubpath();
    QPainterPath head;
    head.addEllipse(to, width / 2, width / 2);
    return tip.united(head);
}

} // namespace

QImage paintSticker(QSize size, const PaintFn& paint) {
    // The shadow is added after scaling down, so its offset and blur count in pixels of the final
    // picture.
    return withShadow(renderSupersampled(size, kSupersample, paint));
}

QImage paintFrame(QSize size, const PaintFn& paint) {
    return renderSupersampled(size, kSupersample, paint);
}

QPainterPath mirroredX(const QPainterPath& path, double axis) {
    // Maps x to 2 * axis - x: about axis 256, x = 100 becomes 412.
    return QTransform(-1, 0, 0, 1, 2 * axis, 0).map(path);
}

QPainterPath unitHeart() {
    // Built as one outline: boolean operations would flatten the curves at this scale.
    QPainterPath p;
    // The right half repeats the left with x negated and the points in reverse order, so a change
    // on one side needs its twin on the other. Control points stay within -1..1, which keeps the
    // curves inside the box.
    p.moveTo(0, 1);
    p.cubicTo(-0.5, 0.62, -1.0, 0.22, -0.98, -0.38);
    p.cubicTo(-0.96, -0.82, -0.62, -1.0, -0.42, -1.0);
    p.cubicTo(-0.2, -1.0, -0.04, -0.86, 0, -0.62);
    p.cubicTo(0.04, -0.86, 0.2, -1.0, 0.42, -1.0);
    p.cubicTo(0.62, -1.0, 0.96, -0.82, 0.98, -0.38);
    p.cubicTo(1.0, 0.22, 0.5, 0.62, 0, 1);
    p.closeSubpath();
    return p;
}

QPainterPath starPath(QPointF c, double outer, double inner, int points) {
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        // -pi/2 is straight up because y grows downwards. Even steps take the outer radius and odd
        // steps the inner one, so five points give ten corners, 36 degrees apart.
        const double a = -std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF at = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0) {
            p.moveTo(at);
        } else {
            p.lineTo(at);
        }
    }
    p.closeSubpath();
    return p;
}

QPainterPath sparklePath(QPointF c, double radius) {
    QPainterPath p;
    // Control points this near the centre pull the sides inwards; a larger factor gives a fatter
    // sparkle.
    const double w = radius * 0.18;
    p.moveTo(c + QPointF(0, -radius));
    p.quadTo(c + QPointF(w, -w), c + QPointF(radius, 0));
    p.quadTo(c + QPointF(w, w), c + QPointF(0, radius));
    p.quadTo(c + QPointF(-w, w), c + QPointF(-radius, 0));
    p.quadTo(c + QPointF(-w, -w), c + QPointF(0, -radius));
    p.closeSubpath();
    return p;
}

void sheen(QPainter& p, const QPainterPath& area, const QRectF& box, double alpha) {
    p.save();
    // Set before the translate and scale below, so `area` is read in the caller's coordinates.
    // IntersectClip also respects a clip the caller has already set.
    p.setClipPath(area, Qt::IntersectClip);
    const double r = box.width() / 2;
    QRadialGradient g(QPointF(0, 0), r);
    g.setColorAt(0, QColor(255, 255, 255, int(255 * alpha)));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.translate(box.center());
    // Turns the circle and its gradient into the box's ellipse: a 140 by 150 box gives r = 70 and
    // a factor of about 1.07, so the half height is 75. The width must not be zero.
    p.scale(1, box.height() / box.width());
    p.drawEllipse(QPointF(0, 0), r, r);
    p.restore();
}

QPainterPath fuGlyph(const QRectF& box) {
    // Drawn on a 100-unit grid, mapped onto the box before the strokes are joined, so that
    // their round ends stay smooth at any size.
    const double u = std::min(box.width(), box.height()) / 100;
    const QPointF origin = box.center() - QPointF(50 * u, 50 * u);
    const auto at = [&](double x, double y) { return origin + QPointF(x * u, y * u); };
    // Scales the width by u itself, whereas the dot() calls below must pass a width already
    // multiplied by u.
    const auto line = [&](std::initializer_list<QPointF> grid, double width) {
        Stroke points;
        for (const QPointF& g : grid) {
            points.push_back(at(g.x(), g.y()));
        }
        return brush(points, width * u);
    };
    const double w = 11.5; // vertical strokes
    const double h = 9.5;  // horizontals are a little lighter
    const QPainterPath strokes[] = {
        // Left: the "spirit" radical.
        dot(at(18, 2), at(25, 13), 13 * u),
        line({{7, 26}, {33, 24}, {9, 58}}, h),
        line({{22, 44}, {22, 96}}, w),
        dot(at(27, 50), at(36, 60), 12 * u),
        // Right: one, mouth, field.
        line({{44, 5}, {95, 5}}, h),
        line({{51, 17}, {51, 39}}, w),
        line({{51, 17}, {87, 17}, {87, 39}}, h),
        line({{51, 37}, {87, 37}}, h),
        line({{45, 50}, {45, 96}}, w),
        line({{45, 50}, {94, 50}, {94, 96}}, h),
        line({{69.5, 50}, {69.5, 94}}, w),
        line({{45, 72}, {94, 72}}, h),
        line({{45, 93}, {94, 93}}, h),
    };
    // The strokes are united, not just added: they cross, and under QPainterPath's default
    // odd-even fill the crossings would turn into holes.
    QPainterPath g;
    for (const QPainterPath& s : strokes) {
        g = g.united(s);
    }
    return g;
}

void paintFuDiamond(QPainter& p, QPointF c, double half) {
    QPainterPath diamond;
    diamond.moveTo(c + QPointF(0, -half));
    diamond.lineTo(c + QPointF(half, 0));
    diamond.lineTo(c + QPointF(0, half));
    diamond.lineTo(c + QPointF(-half, 0));
    diamond.closeSubpath();
    QRadialGradient red(c + QPointF(-half * 0.3, -half * 0.3), half * 1.4);
    red.setColorAt(0, QColor(0xf0, 0x3a, 0x2a));
    red.setColorAt(0.6, QColor(0xcc, 0x16, 0x14));
    red.setColorAt(1, QColor(0x8c, 0x08, 0x0a));
    p.setPen(QPen(goldGradient(c - QPointF(half, half), c + QPointF(half, half)), half * 0.07,
                  Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(red);
    p.drawPath(diamond);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xf4, 0xc8, 0x58, 200), half * 0.015));
    p.drawPath(QTransform()
                   .translate(c.x(), c.y())
                   .scale(0.86, 0.86)
                   .translate(-c.x(), -c.y())
                   .map(diamond));
    // The corners of this box lie at 0.42 of `half` on both axes, and 0.42 + 0.42 = 0.84 keeps
    // them within the thin inner line at 0.86. A larger character would run into that line.
    const QPainterPath glyph =
        fuGlyph(QRectF(c - QPointF(half * 0.42, half * 0.42), QSizeF(half * 0.84, half * 0.84)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x02, 0x04, 200));
    p.drawPath(glyph.translated(half * 0.012, half * 0.018));
    p.setBrush(goldGradient(c - QPointF(half * 0.5, half * 0.5), c + QPointF(half * 0.5, half)));
    p.drawPath(glyph);
}

} // namespace pelomir::assets
