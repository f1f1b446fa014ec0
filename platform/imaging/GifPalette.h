#pragma once

#include <QRgb>
#include <optional>
#include <vector>

namespace pelomir {

// Up to 255 colours chosen for the opaque pixels of a frame: the colours themselves when
// there are no more, else boxes of the colour cube cut at their median (median cut). Pixels map
// to the nearest colour with an ordered (Bayer) dither, which depends on the pixel's place only,
// so that a colour that stays where it is maps to the same index frame after frame.
class GifPalette {
public:
    static constexpr int kMaxColours = 255;

    explicit GifPalette(const std::vector<QRgb>& colours);

    const std::vector<QRgb>& colours() const { return m_colours; }
    bool exact() const { return m_exact; }
    int indexOf(QRgb colour, int x, int y);
    // The indices of the colours in an exact palette, each its own colour or one within
    // kNearby; none when a colour has no such colour.
    std::optional<std::vector<uchar>> nearlyHolds(const std::vector<QRgb>& colours) const;
    static constexpr int kNearby = 6; // levels on each channel

private:
    int nearest(int r, int g, int b) const;
    void cut(const std::vector<QRgb>& colours);

    std::vector<QRgb> m_colours;
    bool m_exact = false;
    std::vector<qint16> m_lookup; // 6 bits a channel -> index, -1 until asked for
};

} // namespace pelomir
