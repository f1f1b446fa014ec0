#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace pelomir::assets::room {

// The background photo is painted in 1280 x 721 pixel coordinates, in two depth layers
// that are blurred by different amounts: the room behind, and the sofa with its occupants.
inline constexpr int kW = 1280;
inline constexpr int kH = 721;

void paintWallAndFloor(QPainter& p);
void paintWindow(QPainter& p);
void paintLampAndDecor(QPainter& p);
QList<QPointF> fairyLightBulbs();

void paintSofa(QPainter& p);
void paintSofaArms(QPainter& p);  // with the throw and a plush bird perched on it
void paintPlushToys(QPainter& p); // the ones sitting on the seat
void paintGirl(QPainter& p);

// Fabric lit from the window on the left: lighter towards the top left of `shape`.
void softFill(QPainter& p, const QPainterPath& shape, const QColor& base);

} // namespace pelomir::assets::room
