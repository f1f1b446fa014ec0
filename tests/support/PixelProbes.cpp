#include "support/PixelProbes.h"

namespace pelomir::test {

namespace {

bool near(int a, int b, int tolerance) {
    return qAbs(a - b) <= tolerance;
}

bool matches(const QColor& got, const QColor& want, int tolerance) {
    if (!got.isValid()) {
        return false;
    }
    if (want.alpha() == 0) {
        return got.alpha() == 0;
    }
    return near(got.red(), want.red(), tolerance) && near(got.green(), want.green(), tolerance) &&
           near(got.blue(), want.blue(), tolerance) && near(got.alpha(), want.alpha(), tolerance);
}

} // namespace

QString probeMismatches(const QImage& image, const PixelProbes& probes, int tolerance) {
    QString out;
    for (const PixelProbe& probe : probes) {
        const QColor got = image.rect().contains(probe.at) ? image.pixelColor(probe.at) : QColor();
        if (!matches(got, probe.colour, tolerance)) {
            out += QStringLiteral("(%1,%2): got %3, want %4; ")
                       .arg(probe.at.x())
                       .arg(probe.at.y())
                       .arg(got.isValid() ? got.name(QColor::HexArgb) : QStringLiteral("nothing"),
                            probe.colour.name(QColor::HexArgb));
        }
    }
    return out;
}

PixelProbes gridCells() {
    return {{{0, 0}, QColor(255, 0, 0)},
            {{3, 0}, QColor(255, 255, 255)},
            {{1, 1}, QColor(255, 255, 0)},
            {{2, 2}, QColor(128, 0, 128)}};
}

PixelProbes alphaGridCells() {
    return {{{0, 0}, QColor(0, 0, 0, 0)},
            {{1, 0}, QColor(0, 255, 0, 128)},
            {{2, 0}, QColor(0, 0, 255)},
            {{1, 1}, QColor(255, 255, 0)}};
}

PixelProbes quadrantCentres() {
    return {{{16, 8}, Qt::red}, {{48, 8}, Qt::blue}, {{16, 24}, Qt::green}, {{48, 24}, Qt::yellow}};
}

PixelProbes turnedQuadrantCentres() {
    return {{{8, 16}, Qt::green}, {{24, 16}, Qt::red}, {{8, 48}, Qt::yellow}, {{24, 48}, Qt::blue}};
}

} // namespace pelomir::test
