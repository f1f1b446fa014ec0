#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <memory>
#include <vector>

namespace pelomir {

// Takes the rows that libpng hands out, 8-bit RGBA, and builds the picture for the box:
// the `used` part of a picture of `size` at `target` size. An interlaced picture comes
// as seven passes, each a sparse grid of the picture, rows top to bottom within a pass.
class PngRowSink {
public:
    // Interlaced pictures whose used part has at most this many pixels are put together
    // whole before scaling; larger ones are scaled pass by pass and the passes blended.
    static constexpr qint64 kWholePixels = 16'000'000;

    static std::unique_ptr<PngRowSink> create(QSize size, QRect used, QSize target,
                                              bool interlaced);
    virtual ~PngRowSink() = default;
    PngRowSink(const PngRowSink&) = delete;
    PngRowSink& operator=(const PngRowSink&) = delete;

    // Where libpng writes the next row.
    unsigned char* buffer() { return m_buffer.data(); }
    // The buffer holds the next row of the pass (0 for a picture not interlaced), `width`
    // pixels wide.
    virtual void take(int pass, int width) = 0;
    // The target-size picture, premultiplied ARGB; what never arrived is transparent.
    virtual QImage result() = 0;

protected:
    explicit PngRowSink(int width);
    // The buffer's first `width` pixels, premultiplied.
    const QRgb* premultiplied(int width);

private:
    std::vector<unsigned char> m_buffer;
    std::vector<QRgb> m_row;
};

} // namespace pelomir
