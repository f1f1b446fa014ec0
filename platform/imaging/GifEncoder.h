#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace pelomir {

// Writes an animated GIF a frame at a time. Each frame is cut to the rectangle that changed
// from the one before, and within it the pixels that stayed as they were are left to show
// through (the transparent index), so that a still part is never coded, nor dithered, again;
// each frame has a palette of its own (GifPalette). Pixels under half opaque are transparent.
// A frame is written once the next is known, so that it is cleared after showing when the
// next has transparent pixels where it has none.
class GifEncoder {
public:
    // plays: how many times the whole plays, 0 for ever.
    GifEncoder(QSize size, int plays);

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
    QRect changedRect(const QImage& pixels) const;
    QRect vanishingRect(const QImage& pixels, const QImage& next) const;

    QSize m_size;
    QByteArray m_out;
    QImage m_canvas; // what a reader shows before the pending frame, in the frames' colours
    std::optional<Pending> m_pending;
};

} // namespace pelomir
