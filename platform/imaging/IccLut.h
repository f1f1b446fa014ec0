#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <optional>
#include <vector>

namespace pelomir {

// The colour table of an RGB profile built on lookup tables (the A2B0 tag as lut8Type or
// lut16Type, towards Lab or XYZ), which Qt's colour spaces do not read: input curves, a grid
// of colours interpolated between its corners, output curves; then from the profile's
// connection space (D50) to sRGB.
class IccLut {
public:
    // Nothing for a profile of another kind, or one whose table does not fit it.
    static std::optional<IccLut> fromProfile(QByteArrayView profile);

    // Converts a premultiplied ARGB image to sRGB in place.
    void apply(QImage& image) const;

private:
    IccLut() = default;
    bool read(QByteArrayView tag);
    // 0..1 in, 0..1 out, for one channel's curve of m_curveEntries values.
    static float curve(const std::vector<float>& table, int first, int count, float value);
    void lookUp(const float in[3], float out[3]) const;
    QRgb toSrgb(QRgb pixel) const;

    bool m_lab = true; // connection space Lab, otherwise XYZ
    bool m_eightBit = false;
    int m_grid = 0;
    int m_inEntries = 0;
    int m_outEntries = 0;
    std::vector<float> m_inCurves;  // 3 x m_inEntries, 0..1
    std::vector<float> m_table;     // m_grid^3 x 3, 0..1
    std::vector<float> m_outCurves; // 3 x m_outEntries, 0..1
};

// A decoded image (premultiplied ARGB) with the colours of an embedded ICC profile turned
// to sRGB: through Qt's colour spaces where they read the profile, otherwise its lookup table;
// as it is without a profile of either kind.
QImage withProfileApplied(QImage image, const QByteArray& icc);

} // namespace pelomir
