#pragma once

#include <QColorSpace>
#include <QPointF>

namespace pelomir {

// A colour space given by its primaries' chromaticities and a transfer characteristic
// numbered as in ITU-T H.273 (HEIF's nclx box, JPEG XL's colour encoding).
struct CodedColours {
    QPointF white;
    QPointF red;
    QPointF green;
    QPointF blue;
    int transfer = 2; // unspecified
    // For transfer kGammaTransfer: encoded = linear ^ encodingGamma.
    double encodingGamma = 0;

    static constexpr int kGammaTransfer = 65535;

    // The space the pixels are in, for conversion to sRGB; invalid when they are sRGB
    // already, or as good as (BT.709 primaries: the video curves are shown as sRGB).
    QColorSpace colourSpace() const;
};

} // namespace pelomir
