/*
 * Turns the colours of a decoded image to sRGB by its embedded ICC profile. withProfileApplied
 * tries Qt's colour spaces first and builds an IccLut only when Qt finds the profile invalid.
 * fromProfile checks the header and has read() load the table as floats from 0 to 1, checking all
 * sizes once so that the pixel code needs no bounds checks. apply then sends each pixel through
 * input curves, grid, output curves, XYZ and the sRGB curve.
 */
#include "platform/imaging/IccLut.h"

#include "platform/imaging/BoxPlan.h"

#include <QColorSpace>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

namespace pelomir {

namespace {

// The tag count follows the 128-byte header, and the 12-byte tag entries (signature, offset, size)
// follow the count.
constexpr qsizetype kHeader = 128;
constexpr int kMaxGrid = 64;
constexpr int kMaxEntries = 4096;

// Neither reader checks bounds; callers must have made sure that the bytes are there.
quint32 be32(QByteArrayView bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.data() + at);
}
quint16 be16(QByteArrayView bytes, qsizetype at) {
    return qFromBigEndian<quint16>(bytes.data() + at);
}

// The tag's data, empty when the profile lacks it or it lies outside.
QByteArrayView findTag(QByteArrayView profile, const char* signature) {
    // Needs at least 132 bytes, which fromProfile has checked.
    const quint32 count = be32(profile, kHeader);
    // Entry 0 takes bytes 132 to 143. A count larger than the profile can hold ends the loop at
    // the last whole entry.
    for (quint32 i = 0; i < count && kHeader + 4 + 12 * qsizetype(i + 1) <= profile.size(); ++i) {
        const qsizetype entry = kHeader + 4 + 12 * qsizetype(i);
        const quint32 at = be32(profile, entry + 4);
        const quint32 size = be32(profile, entry + 8);
        // The size is compared with what is left after the offset, because the sum of two 32-bit
        // values could wrap round.
        if (profile.sliced(entry, 4) == QByteArrayView(signature, 4) && at <= profile.size() &&
            size <= profile.size() - at) {
            return profile.sliced(at, size);
        }
    }
    return {};
}

// Linear 0.5 becomes 0.7354, which toSrgb rounds to level 188.
float toSrgbLevel(float linear) {
    const float v = std::clamp(linear, 0.0f, 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

// From XYZ (D50, as ICC's connection space) to linear sRGB (D65), Bradford-adapted.
constexpr std::array<float, 9> kXyzToSrgb = {3.1338561f,  -1.6168667f, -0.4906146f,
                                             -0.9787684f, 1.9161415f,  0.0334540f,
                                             0.0719453f,  -0.2289914f, 1.4052427f};
constexpr std::array<float, 3> kD50 = {0.9642f, 1.0f, 0.8249f};

// Undoes Lab's cube root. The cube and the straight line meet at 6/29, where both give about
// 0.008856, and 4/29 (L = 0) gives 0.
float fromLab(float t) {
    constexpr float kDelta = 6.0f / 29.0f;
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0f / 29.0f);
}

} // namespace

std::optional<IccLut> IccLut::fromProfile(QByteArrayView profile) {
    if (profile.size() < kHeader + 4 || profile.sliced(16, 4) != "RGB ") {
        return std::nullopt;
    }
    const QByteArrayView space = profile.sliced(20, 4);
    if (space != "Lab " && space != "XYZ ") {
        return std::nullopt;
    }
    IccLut lut;
    lut.m_lab = space == "Lab ";
    // A missing tag arrives as an empty view, which read() refuses as too short.
    if (!lut.read(findTag(profile, "A2B0"))) {
        return std::nullopt;
    }
    return lut;
}

bool IccLut::read(QByteArrayView tag) {
    // Bytes 8 and 9 are the numbers of input and output channels; the indexing further on is
    // written for three of each.
    if (tag.size() < 52 || tag[8] != 3 || tag[9] != 3) {
        return false;
    }
    m_eightBit = tag.first(4) == "mft1";
    if (!m_eightBit && tag.first(4) != "mft2") {
        return false;
    }
    m_grid = uchar(tag[10]);
    m_inEntries = m_eightBit ? 256 : be16(tag, 48);
    m_outEntries = m_eightBit ? 256 : be16(tag, 50);
    // Two entries are the least that can be interpolated between: curve() and lookUp() read a
    // point and the one after it.
    if (m_grid < 2 || m_grid > kMaxGrid || m_inEntries < 2 || m_inEntries > kMaxEntries ||
        m_outEntries < 2 || m_outEntries > kMaxEntries) {
        return false;
    }
    const qsizetype width = m_eightBit ? 1 : 2;
    const qsizetype cells = qsizetype(m_grid) * m_grid * m_grid * 3;
    const qsizetype count = 3 * m_inEntries + cells + 3 * m_outEntries;
    qsizetype at = m_eightBit ? 48 : 52;
    // Covers every read made by take. An 8-bit table with a grid of 33 needs 48 + 768 + 107811 +
    // 768 = 109395 bytes.
    if (tag.size() < at + count * width) {
        return false;
    }
    const float scale = m_eightBit ? 255.0f : 65535.0f;
    // Each call moves at forward, so the three calls below must stay in the order in which the tag
    // stores its parts.
    const auto take = [&](std::vector<float>& into, qsizetype n) {
        into.resize(size_t(n));
        for (qsizetype i = 0; i < n; ++i, at += width) {
            into[size_t(i)] = float(m_eightBit ? uchar(tag[at]) : be16(tag, at)) / scale;
        }
    };
    take(m_inCurves, 3 * m_inEntries);
    take(m_table, cells);
    take(m_outCurves, 3 * m_outEntries);
    return true;
}

float IccLut::curve(const std::vector<float>& table, int first, int count, float value) {
    const float at = std::clamp(value, 0.0f, 1.0f) * float(count - 1);
    // With 256 entries, 0.5 falls at 127.5, halfway between entries 127 and 128. A value of 1
    // falls at 255, and the min makes that low 254 with t 1, so that entry 256 is not read.
    const int low = std::min(int(at), count - 2);
    const float t = at - float(low);
    const float a = table[size_t(first + low)];
    return a + (table[size_t(first + low + 1)] - a) * t;
}

// Trilinear interpolation between the eight grid points around the colour.
void IccLut::lookUp(const float in[3], float out[3]) const {
    std::array<int, 3> low{};
    std::array<float, 3> t{};
    for (int c = 0; c < 3; ++c) {
        const float at = std::clamp(in[c], 0.0f, 1.0f) * float(m_grid - 1);
        low[size_t(c)] = std::min(int(at), m_grid - 2);
        t[size_t(c)] = at - float(low[size_t(c)]);
    }
    const auto cell = [&](int dr, int dg, int db) {
        // Red varies slowest and blue fastest. With a grid of 33, point (1, 2, 3) starts at ((1 x
        // 33 + 2) x 33 + 3) x 3 = 3474.
        const size_t index =
            ((size_t(low[0] + dr) * size_t(m_grid) + size_t(low[1] + dg)) * size_t(m_grid) +
             size_t(low[2] + db)) *
            3;
        return &m_table[index];
    };
    for (int o = 0; o < 3; ++o) {
        float value = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner choose the low or high neighbour on each axis: 5 is high red, low
            // green, high blue. The eight weights add up to 1.
            const int dr = corner >> 2, dg = (corner >> 1) & 1, db = corner & 1;
            const float weight =
                (dr ? t[0] : 1 - t[0]) * (dg ? t[1] : 1 - t[1]) * (db ? t[2] : 1 - t[2]);
            value += weight * cell(dr, dg, db)[o];
        }
        out[o] = value;
    }
}

// Expects a pixel that is not premultiplied; its alpha passes through unchanged.
QRgb IccLut::toSrgb(QRgb pixel) const {
    const float in[3] = {float(qRed(pixel)) / 255, float(qGreen(pixel)) / 255,
                         float(qBlue(pixel)) / 255};
    float curved[3];
    for (int c = 0; c < 3; ++c) {
        curved[c] = curve(m_inCurves, c * m_inEntries, m_inEntries, in[c]);
    }
    float pcs[3];
    lookUp(curved, pcs);
    for (int c = 0; c < 3; ++c) {
        pcs[c] = curve(m_outCurves, c * m_outEntries, m_outEntries, pcs[c]);
    }
    std::array<float, 3> xyz{};
    if (m_lab) {
        // Version 2's encoding: 0xff00 (0xff in 8 bits) is L 100, a and b 127.
        const float stretch = m_eightBit ? 1.0f : 65535.0f / 65280.0f;
        const float l = pcs[0] * stretch * 100;
        // A 16-bit value of 0x8000 gives 32768 / 65280 x 255 - 128 = 0, the neutral axis.
        const float a = pcs[1] * stretch * 255 - 128;
        const float b = pcs[2] * stretch * 255 - 128;
        const float fy = (l + 16) / 116;
        xyz = {kD50[0] * fromLab(fy + a / 500), kD50[1] * fromLab(fy),
               kD50[2] * fromLab(fy - b / 200)};
    } else {
        for (int c = 0; c < 3; ++c) {
            xyz[size_t(c)] = pcs[c] * 65535.0f / 32768.0f; // u1Fixed15
        }
    }
    int rgb[3];
    for (int c = 0; c < 3; ++c) {
        const float* m = &kXyzToSrgb[size_t(c) * 3];
        const float linear = m[0] * xyz[0] + m[1] * xyz[1] + m[2] * xyz[2];
        // Colours outside sRGB are clipped by the clamp in toSrgbLevel, so the result stays within
        // 0 to 255.
        rgb[c] = int(std::lround(toSrgbLevel(linear) * 255));
    }
    return qRgba(rgb[0], rgb[1], rgb[2], qAlpha(pixel));
}

QImage withProfileApplied(QImage image, const QByteArray& icc) {
    if (icc.isEmpty()) {
        return image;
    }
    const QColorSpace space = QColorSpace::fromIccProfile(icc);
    if (space.isValid()) {
        image.setColorSpace(space);
        return readyToDraw(std::move(image));
    }
    if (const std::optional<IccLut> lut = IccLut::fromProfile(icc)) {
        lut->apply(image);
    }
    return image;
}

void IccLut::apply(QImage& image) const {
    // The loop below treats scan lines as QRgb, so the image must have 32 bits a pixel first.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The table describes full colours, so alpha is divided out first and multiplied back
            // afterwards. A fully transparent pixel ends as 0 again.
            row[x] = qPremultiply(toSrgb(qUnpremultiply(row[x])));
        }
    }
}

} // namespace pelomir
