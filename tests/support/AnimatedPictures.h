#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <vector>

namespace pelomir::test {

// One frame of a GIF made at test time: a rectangle filled with one palette index, but for
// the pixels listed as holes, which get the transparent index.
struct GifFrameSpec {
    GifFrameSpec(QRect r, int i, int d, int cs, int t = -1, std::vector<QPoint> h = {})
        : rect(r), index(i), disposal(d), delayCs(cs), transparent(t), holes(std::move(h)) {}
    QRect rect;
    int index = 0;
    int disposal = 0;
    int delayCs = 0;
    int transparent = -1;
    std::vector<QPoint> holes; // in the frame's own coordinates
};

// palette: at most 256 colours. loops: the NETSCAPE2.0 count, or none when negative.
QByteArray makeAnimatedGif(QSize screen, const std::vector<QRgb>& palette,
                           const std::vector<GifFrameSpec>& frames, int loops = 0);

// One frame of an APNG: its pixels (straight ARGB) at a place on the canvas.
struct PngFrameSpec {
    PngFrameSpec(QPoint a, QImage p, int d = 0, bool o = false, int n = 1, int den = 10)
        : at(a), pixels(std::move(p)), dispose(d), over(o), delayNumerator(n),
          delayDenominator(den) {}
    QPoint at;
    QImage pixels;
    int dispose = 0; // 0 none, 1 background, 2 previous
    bool over = false;
    int delayNumerator = 1;
    int delayDenominator = 10;
};
QByteArray makeApng(QSize canvas, const std::vector<PngFrameSpec>& frames, int plays,
                    bool defaultIsFirst = true);

// An animated WebP of whole frames through libwebp's encoder, lossless.
QByteArray makeAnimatedWebp(const std::vector<QImage>& frames, const std::vector<int>& delaysMs,
                            int loops);

} // namespace pelomir::test
