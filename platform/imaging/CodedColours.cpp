/*
 * Turns coded chromaticities and a transfer number into a QColorSpace. The transfer is settled
 * first, because it decides what happens to primaries that are sRGB's own or unusable. An invalid
 * space is also the answer when Qt rejects the combination.
 */
#include "platform/imaging/CodedColours.h"

#include <cmath>

namespace pelomir {

namespace {

bool near(QPointF a, QPointF b) {
    return std::abs(a.x() - b.x()) < 0.002 && std::abs(a.y() - b.y()) < 0.002;
}

bool isSrgbGamut(const CodedColours& c) {
    return near(c.white, {0.3127, 0.3290}) && near(c.red, {0.64, 0.33}) &&
           near(c.green, {0.30, 0.60}) && near(c.blue, {0.15, 0.06});
}

bool plausible(QPointF xy) {
    return xy.x() > 0 && xy.x() < 1 && xy.y() > 0 && xy.y() < 1;
}

} // namespace

QColorSpace CodedColours::colourSpace() const {
    using T = QColorSpace::TransferFunction;
    T function = T::SRgb;
    float gamma = 0;
    switch (transfer) {
    case 8: // linear
        function = T::Linear;
        break;
    case 4: // BT.470 System M
        function = T::Gamma;
        gamma = 2.2f;
        break;
    case 5: // BT.470 System B, G
        function = T::Gamma;
        gamma = 2.8f;
        break;
    case kGammaTransfer:
        // The field holds the encoding exponent while Qt wants the decoding one: 0.45455 becomes
        // about 2.2. Values outside the range leave the sRGB curve in place.
        if (encodingGamma > 0.01 && encodingGamma <= 1.0) {
            function = T::Gamma;
            gamma = float(1.0 / encodingGamma);
        }
        break;
    default: // sRGB, the BT.601/709/2020 curves, and what has no curve here (PQ, HLG)
        break;
    }
    if (isSrgbGamut(*this) && function == T::SRgb) {
        return {};
    }
    // Points left at (0, 0) end up here too. Their primaries are replaced by sRGB's, but a linear
    // or gamma curve is still kept.
    if (!plausible(white) || !plausible(red) || !plausible(green) || !plausible(blue)) {
        return function == T::SRgb ? QColorSpace()
                                   : QColorSpace(QColorSpace::Primaries::SRgb, function, gamma);
    }
    const QColorSpace space(white, red, green, blue, function, gamma);
    return space.isValid() ? space : QColorSpace();
}

} // namespace pelomir
