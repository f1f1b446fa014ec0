#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QString>

namespace pelomir::test {

// A pixel of a decoded picture and the colour it should have.
struct PixelProbe {
    QPoint at;
    QColor colour; // alpha 0: only transparency is asked for
};
using PixelProbes = QList<PixelProbe>;

// Empty when every probe matches within tolerance in each channel, else what differs.
QString probeMismatches(const QImage& image, const PixelProbes& probes, int tolerance);

// The mean difference of the colour channels of two pictures, 0..255, within a part of them
// in pixels (all of them when none is given); 255 when their sizes differ.
double meanDifference(const QImage& a, const QImage& b, QRect part = QRect());
// The largest difference of any colour channel of two pictures; 255 when their sizes differ.
int largestDifference(const QImage& a, const QImage& b);

// Cells of the 4 x 3 grid most fixtures show: red, white (3,0), yellow (1,1), purple (2,2).
PixelProbes gridCells();
// The grid with alpha: (0,0) transparent, (1,0) half-transparent green.
PixelProbes alphaGridCells();
// The 64 x 32 quadrants: red, blue / green, yellow.
PixelProbes quadrantCentres();
// The quadrants turned right, as a picture marked "turn right" is shown (32 x 64).
PixelProbes turnedQuadrantCentres();

} // namespace pelomir::test

Q_DECLARE_METATYPE(pelomir::test::PixelProbe)
