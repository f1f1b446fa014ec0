/*
 * Turns a run of images into the bytes of one animated GIF, held in memory until finish hands them
 * over. add reduces each frame to opaque or wholly clear pixels and holds it back by one, since
 * write needs the following frame to decide how this one is disposed of. The first write also
 * emits the screen, palette and loop blocks, so choosePalette must have run before it. write
 * compares the frame with m_canvas, picks a palette, codes the indices, then brings m_canvas to
 * what the next comparison must start from.
 */
#include "platform/imaging/GifEncoder.h"

#include "platform/imaging/GifLzwWriter.h"
#include "platform/imaging/GifPalette.h"

#include <QRect>
#include <algorithm>
#include <iterator>
#include <vector>

namespace pelomir {

namespace {

// Low byte first, as GIF stores its numbers: 300 becomes 0x2c 0x01.
void le16(QByteArray& out, int v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

const QRgb* row(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

// The smallest table of 2 << n entries that holds count.
int tableBits(int count) {
    // A GIF table has at least two entries, so bits starts at 1; a count of 3 gives 2 bits and 256
    // gives 8.
    int bits = 1;
    while ((2 << (bits - 1)) < count) {
        ++bits;
    }
    return bits;
}

void appendTable(QByteArray& out, const std::vector<QRgb>& colours, int bits) {
    for (int i = 0; i < (1 << bits); ++i) {
        // The table must have its full length whatever the palette holds, so the slots past the
        // colours, the transparent one among them, are filled with black.
        const QRgb c = i < int(colours.size()) ? colours[size_t(i)] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
}

// The graphic control extension, the image descriptor and, unless the global one is used, the
// frame's own colour table of 1 << bits entries; the transparent index after the colours.
void appendHeader(QByteArray& out, const QRect& rect, int disposal, int delay,
                  const std::vector<QRgb>& colours, int bits, bool own) {
    const int transparent = int(colours.size());
    // The low bit says that a transparent index is given. Disposal 1, leave in place, makes this
    // byte 5; disposal 2, clear the rectangle, makes it 9.
    out.append("!\xf9\x04", 3).append(char((disposal << 2) | 1));
    // GIF delays are in hundredths of a second: 33 ms rounds to 3, while 0 and 10 ms are both
    // raised to 2.
    le16(out, qBound(2, (delay + 5) / 10, 65535));
    out.append(char(transparent)).append('\0');
    out.append(',');
    le16(out, rect.x());
    le16(out, rect.y());
    le16(out, rect.width());
    le16(out, rect.height());
    out.append(char(own ? 0x80 | (bits - 1) : 0));
    if (own) {
        appendTable(out, colours, bits);
    }
}

} // namespace

GifEncoder::GifEncoder(QSize size, int plays) : m_size(size), m_plays(plays) {
    m_canvas = QImage(size, QImage::Format_ARGB32);
    m_canvas.fill(0);
}

void GifEncoder::choosePalette(const std::vector<QRgb>& samples) {
    std::vector<QRgb> opaque;
    opaque.reserve(samples.size());
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(opaque),
                 [](QRgb c) { return qAlpha(c) >= 128; });
    // With no opaque sample m_chosen stays false, and writeStart turns to the first frame's
    // colours instead.
    if (!opaque.empty()) {
        m_global = GifPalette(opaque);
        m_chosen = true;
    }
}

// The screen, the global palette (chosen, or the first frame's colours when they are few),
// the loops.
void GifEncoder::writeStart(const QImage& first) {
    if (m_chosen) {
        // The extra one is for the transparent index. write works out its bits the same way, and
        // the two must agree for the indices to fit this table.
        const int bits = tableBits(int(m_global->colours().size()) + 1);
        startScreen(bits);
        appendTable(m_out, m_global->colours(), bits);
        return startLoops();
    }
    std::vector<QRgb> colours;
    for (int y = 0; y < m_size.height(); ++y) {
        const QRgb* line = row(first, y);
        std::copy_if(line, line + m_size.width(), std::back_inserter(colours),
                     [](QRgb c) { return c != 0; });
    }
    GifPalette palette(colours);
    // nearlyHolds can search only an exact palette, and needs at least one colour to measure
    // against.
    if (palette.exact() && !colours.empty()) {
        const int bits = tableBits(int(palette.colours().size()) + 1);
        startScreen(bits);
        appendTable(m_out, palette.colours(), bits);
        m_global = std::move(palette);
    } else {
        startScreen(0); // no global table
    }
    startLoops();
}

// The signature and the screen descriptor, with a global table of 1 << bits entries unless
// bits is 0.
void GifEncoder::startScreen(int bits) {
    m_out = QByteArray("GIF89a");
    le16(m_out, m_size.width());
    le16(m_out, m_size.height());
    m_out.append(char(bits > 0 ? 0xf0 | (bits - 1) : 0)).append('\0').append('\0');
}

void GifEncoder::startLoops() {
    // A single play needs no block. Three plays are stored as 2, and 0 stays 0, which loops for
    // ever.
    if (m_plays != 1) {
        m_out.append("!\xff\x0bNETSCAPE2.0\x03\x01", 16);
        le16(m_out, m_plays == 0 ? 0 : m_plays - 1); // the loops after the first showing
        m_out.append('\0');
    }
}

QImage GifEncoder::twoLevelAlpha(const QImage& frame) {
    // This also undoes the premultiplication, so that an edge pixel made opaque below gets its
    // full colour and not a darkened one.
    QImage out = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // A clear pixel becomes exactly 0, so the tests against 0 elsewhere never mistake
            // opaque black, 0xff000000, for a transparent one.
            line[x] = qAlpha(line[x]) < 128 ? 0 : (line[x] | 0xff000000u);
        }
    }
    return out;
}

void GifEncoder::add(const QImage& frame, int delay) {
    Pending next{twoLevelAlpha(frame), delay};
    if (m_pending) {
        write(*m_pending, &next.pixels);
    }
    m_pending = std::move(next);
}

QByteArray GifEncoder::finish() {
    if (!m_pending) {
        return {};
    }
    write(*m_pending, nullptr);
    m_pending.reset();
    return m_out.append(';');
}

QRect GifEncoder::changedRect(const QImage& pixels) const {
    QRect changed;
    for (int y = 0; y < m_size.height(); ++y) {
        const QRgb* now = row(pixels, y);
        const QRgb* was = row(m_canvas, y);
        int left = 0;
        while (left < m_size.width() && now[left] == was[left]) {
            ++left;
        }
        if (left == m_size.width()) {
            continue;
        }
        int right = m_size.width() - 1;
        // No bound is needed: the pixel at left differs, so the scan stops there at the latest.
        while (now[right] == was[right]) {
            --right;
        }
        changed |= QRect(left, y, right - left + 1, 1);
    }
    return changed;
}

// Where the next frame is transparent over this one's pixels.
QRect GifEncoder::vanishingRect(const QImage& pixels, const QImage& next) const {
    QRect vanishing;
    for (int y = 0; y < m_size.height(); ++y) {
        const QRgb* now = row(pixels, y);
        const QRgb* then = row(next, y);
        for (int x = 0; x < m_size.width(); ++x) {
            if (now[x] != 0 && then[x] == 0) {
                vanishing |= QRect(x, y, 1, 1);
            }
        }
    }
    return vanishing;
}

void GifEncoder::write(const Pending& frame, const QImage* next) {
    if (m_out.isEmpty()) {
        writeStart(frame.pixels);
    }
    // Disposal clears only a frame's own rectangle, so that must take in the vanishing pixels even
    // where this frame leaves them unchanged.
    const QRect vanishing = next ? vanishingRect(frame.pixels, *next) : QRect();
    QRect rect = changedRect(frame.pixels) | vanishing;
    if (rect.isEmpty()) {
        rect = QRect(0, 0, 1, 1); // nothing changed: the frame only waits
    }
    std::vector<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* now = row(frame.pixels, y);
        const QRgb* was = row(m_canvas, y);
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // This test must stay the opposite of keep below, in the same scan order, because near
            // holds one index for each colour pushed here.
            if (now[x] != was[x] && now[x] != 0) {
                colours.push_back(now[x]);
            }
        }
    }
    // the global palette when it has the colours, or ones too near to tell apart
    const std::optional<std::vector<uchar>> near =
        m_global ? m_global->nearlyHolds(colours) : std::nullopt;
    // A chosen palette is used even without a near match, and indexOf then picks the closest
    // entry; a palette from the first frame gives way to the frame's own.
    const bool global = near.has_value() || m_chosen;
    GifPalette own = global ? GifPalette({}) : GifPalette(colours);
    GifPalette& palette = global ? *m_global : own;
    const int transparent = int(palette.colours().size());
    const int bits = tableBits(transparent + 1);
    std::vector<uchar> indices;
    indices.reserve(size_t(rect.width()) * size_t(rect.height()));
    size_t taken = 0; // in near, which follows colours
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* now = row(frame.pixels, y);
        const QRgb* was = row(m_canvas, y);
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // A pixel that is 0 now is already clear on m_canvas, since the frame before was
            // disposed of there, so the transparent index suits it too.
            const bool keep = now[x] == was[x] || now[x] == 0;
            indices.push_back(uchar(keep   ? transparent
                                    : near ? (*near)[taken++]
                                           : palette.indexOf(now[x], x, y)));
        }
    }
    const int disposal = vanishing.isEmpty() ? 1 : 2;
    appendHeader(m_out, rect, disposal, frame.delay, palette.colours(), bits, !global);
    m_out.append(gifLzwData(indices.data(), qsizetype(indices.size()), qMax(2, bits)));
    // The source colours are kept, not the palette's, so a still pixel compares equal next time
    // even if it was dithered.
    m_canvas = frame.pixels;
    if (disposal == 2) {
        // The whole rectangle is cleared, as a reader does, so opaque pixels inside it count as
        // changed and the next frame paints them again.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
            std::fill(line + rect.left(), line + rect.right() + 1, QRgb(0));
        }
    }
}

} // namespace pelomir
