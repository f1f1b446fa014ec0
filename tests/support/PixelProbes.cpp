/*
 * Checks pictures in two ways: against a short list of expected pixel colours, and against another
 * picture channel by channel. A probe run collects each mismatch as text, so an empty string means
 * success and a failing test can print the rest. The picture comparisons share one pixel walk,
 * which refuses pictures of different sizes; both callers turn that refusal into 255, the largest
 * possible difference. The fixed probe lists describe the expected fixture colours.
 */
#include "support/PixelProbes.h"

#include <algorithm>

namespace pelomir::test {

namespace {

bool near(int a, int b, int tolerance) {
    return qAbs(a - b) <= tolerance;
}

// An invalid colour stands for a point outside the picture and is turned down first, since its
// channels would otherwise read as black. A fully transparent want ignores colour and tolerance:
// alpha 1 fails even with tolerance 5.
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

namespace {

// Calls visit(s, t) for each pixel of part in both pictures, as RGB32.
template <typename Visit>
bool eachPixel(const QImage& a, const QImage& b, QRect part, Visit visit) {
    if (a.size() != b.size()) {
        return false;
    }
    // RGB32 carries no alpha, so alpha is not compared.
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            visit(p.pixel(x, y), q.pixel(x, y));
        }
    }
    return true;
}

} // namespace

double meanDifference(const QImage& a, const QImage& b, QRect part) {
    // A null rectangle selects the whole picture; another is clipped to it, so the walk stays
    // inside.
    part = part.isNull() ? a.rect() : part & a.rect();
    qint64 sum = 0;
    const bool same = eachPixel(a, b, part, [&](QRgb s, QRgb t) {
        sum += qAbs(qRed(s) - qRed(t)) + qAbs(qGreen(s) - qGreen(t)) + qAbs(qBlue(s) - qBlue(t));
    });
    if (!same) {
        return 255;
    }
    // Averages over three channels: in a 2 x 1 part with one red channel off by 30, 30 / 6 gives
    // 5. An empty part gives 0 instead of dividing by zero.
    return part.isEmpty() ? 0 : double(sum) / (3.0 * part.width() * part.height());
}

int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    const bool same = eachPixel(a, b, a.rect(), [&](QRgb s, QRgb t) {
        largest = std::max({largest, qAbs(qRed(s) - qRed(t)), qAbs(qGreen(s) - qGreen(t)),
                            qAbs(qBlue(s) - qBlue(t))});
    });
    return same ? largest : 255;
}

} // namespace pelomir::test
