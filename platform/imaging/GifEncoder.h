#pragma once

#include "platform/imaging/GifPalette.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pelomir {

// Writes an animated GIF a frame at a time. Each frame is cut to the rectangle that changed
// from the one before, and within it the pixels that stayed as they were are left to show
// through (the transparent index), so that a still part is never coded, nor dithered, again.
// The first frame's colours, when they are few, are the global palette, and a frame whose
// colours it holds uses it; any other frame has a palette of its own (GifPalette). Pixels under
// half opaque are transparent.
// A frame is written once the next is known, so that it is cleared after showing when the
// next has transparent pixels where it has none.
class GifEncoder {
public:
    // plays: how many times the whole plays, 0 for ever.
    GifEncoder(QSize size, int plays);

    // Before the first frame: the global palette chosen from colours sampled from every
    // frame (straight ARGB; those under half opaque left out), which every frame then uses,
    // dithered, but one whose colours it holds exactly uses them.
    void choosePalette(const std::vector<QRgb>& samples);
    // frame: premultiplied ARGB of the size; delay in milliseconds.
    void add(const QImage& frame, int delay);
    // The file; empty before a frame was added.
    QByteArray finish();

private:
    struct Pending {
        QImage pixels; // straight ARGB, each pixel opaque or 0
        int delay = 0;
    };
    static QImage twoLevelAlpha(const QImage& frame);
    void write(const Pending& frame, const QImage* next);
    void writeStart(const QImage& first);
    void startScreen(int bits);
    void startLoops();
    QRect changedRect(const QImage& pixels) const;
    QRect vanishingRect(const QImage& pixels, const QImage& next) const;

    QSize m_size;
    int m_plays;
    QByteArray m_out;
    std::optional<GifPalette> m_global;
    bool m_chosen = false; // the global palette came from every frame
    QImage m_canvas;       // what a reader shows before the pending frame, in the frames' colours
    std::optional<Pending> m_pending;
};

} // namespace pelomir
