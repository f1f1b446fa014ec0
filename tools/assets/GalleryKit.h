#pragma once

#include "tools/assets/PaintKit.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>

namespace pelomir::assets {

// A decoration painted in logical pixels of `size`, with a soft shadow below it so that
// it stands out on any avatar; transparent elsewhere.
QImage paintSticker(QSize size, const PaintFn& paint);

// A frame: painted at `size` without a shadow (it covers the whole avatar).
QImage paintFrame(QSize size, const PaintFn& paint);

// Mirror image of `path` about the vertical line x = axis.
QPainterPath mirroredX(const QPainterPath& path, double axis);

// Heart with its point at the bottom, filling the square box (-1,-1)..(1,1).
QPainterPath unitHeart();

// Star of `points` points centred on `c`; the first point straight up.
QPainterPath starPath(QPointF c, double outer, double inner, int points = 5);

// Four-pointed sparkle centred on `c`.
QPainterPath sparklePath(QPointF c, double radius);

// Soft white sheen: an ellipse in `box` fading outwards, clipped to `area`.
void sheen(QPainter& p, const QPainterPath& area, const QRectF& box, double alpha);

// The character 福 drawn from brush strokes (no font), fitted to `box`.
QPainterPath fuGlyph(const QRectF& box);

// A red paper diamond with a gold edge and a gold 福, centred on `c`, `half` from centre
// to corner.
void paintFuDiamond(QPainter& p, QPointF c, double half);

// A red silk lantern with gold caps and a tassel, drawn in the box (0,0)..(512,512).
void paintLanternBody(QPainter& p);

} // namespace pelomir::assets
