/*
 * Turns decoded RGBA rows into an image of the target size, by one of three routes that create()
 * picks from the interlacing and the size of the used part. The caller writes a row into the
 * shared buffer and then calls take() with its pass and width; premultiplied() converts it for the
 * route to scale, store or drop. Rows must come pass by pass and from top to bottom, since take()
 * is given no row number. result() is called once the last row is in.
 */
#include "platform/imaging/PngRowSink.h"

#include "platform/imaging/RowScaler.h"

#include <array>
#include <optional>
#include <png.h>

namespace pelomir {

namespace {

constexpr int kPasses = 7;

// Rows straight into the scaler.
class StreamSink : public PngRowSink {
public:
    StreamSink(QSize size, QRect used, QSize target)
        : PngRowSink(size.width()), m_scaler(used, target) {}
    void take(int, int width) override { m_scaler.addRow(premultiplied(width)); }
    QImage result() override { return m_scaler.result(); }

private:
    RowScaler m_scaler;
};

// The passes put together into the used part, which is then scaled.
class CanvasSink : public PngRowSink {
public:
    CanvasSink(QSize size, QRect used, QSize target)
        : PngRowSink(size.width()), m_used(used), m_target(target),
          m_canvas(used.size(), QImage::Format_ARGB32_Premultiplied) {
        // A new QImage has undefined pixels, and the passes fill this one only bit by bit.
        m_canvas.fill(Qt::transparent);
    }
    void take(int pass, int width) override {
        // The row number is worked out from a count kept for each pass, which must go up even for
        // rows outside the used part. Pass 2 holds rows 4, 12, 20 and so on: with the used part
        // starting at row 10, its first row gives -6 and is dropped, its second gives 2.
        const int y =
            PNG_PASS_START_ROW(pass) + (m_rows[pass]++ << PNG_PASS_ROW_SHIFT(pass)) - m_used.top();
        if (y < 0 || y >= m_used.height()) {
            return;
        }
        const QRgb* row = premultiplied(width);
        auto* out = reinterpret_cast<QRgb*>(m_canvas.scanLine(y));
        for (int i = 0; i < width; ++i) {
            const int x =
                PNG_PASS_START_COL(pass) + (i << PNG_PASS_COL_SHIFT(pass)) - m_used.left();
            // Columns only grow along the row, so nothing after this one can fall inside; those
            // left of the used part are merely skipped.
            if (x >= m_used.width()) {
                break;
            }
            if (x >= 0) {
                out[x] = row[i];
            }
        }
    }
    QImage result() override {
        // take() has already cut the rows to the used part, so the scaler covers the canvas from
        // its own origin.
        RowScaler scaler(m_canvas.rect(), m_target);
        for (int y = 0; y < m_canvas.height(); ++y) {
            scaler.addRow(reinterpret_cast<const QRgb*>(m_canvas.constScanLine(y)));
        }
        return scaler.result();
    }

private:
    QRect m_used;
    QSize m_target;
    QImage m_canvas;
    std::array<int, kPasses> m_rows{};
};

// Each pass is a picture of its own, a sparse sample of the whole: every one is scaled to
// the target, and the results blended by the share of the pixels each pass holds.
class PassSink : public PngRowSink {
public:
    PassSink(QSize size, QRect used, QSize target) : PngRowSink(size.width()), m_target(target) {
        for (int pass = 0; pass < kPasses; ++pass) {
            const QRect part(0, 0, int(PNG_PASS_COLS(png_uint_32(used.width()), pass)),
                             int(PNG_PASS_ROWS(png_uint_32(used.height()), pass)));
            // A small picture leaves some passes without pixels: at a width of 4, pass 1, which
            // starts at column 4, has none and gets no scaler.
            if (!part.isEmpty()) {
                // In an 8 x 8 picture the passes weigh 1, 1, 2, 4, 8, 16 and 32, so the last one
                // makes up half of the blend.
                m_weight[pass] = quint64(part.width()) * quint64(part.height());
                m_scalers[pass].emplace(part, target);
            }
        }
    }
    void take(int pass, int width) override {
        if (m_scalers[pass]) {
            m_scalers[pass]->addRow(premultiplied(width));
        }
    }
    QImage result() override;

private:
    QSize m_target;
    std::array<std::optional<RowScaler>, kPasses> m_scalers;
    std::array<quint64, kPasses> m_weight{};
};

QImage PassSink::result() {
    std::array<QImage, kPasses> parts;
    quint64 total = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        if (m_scalers[pass]) {
            parts[pass] = m_scalers[pass]->result();
            total += m_weight[pass];
        }
    }
    QImage out(m_target, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            std::array<quint64, 4> sum{};
            for (int pass = 0; pass < kPasses; ++pass) {
                if (!parts[pass].isNull()) {
                    const QRgb p = reinterpret_cast<const QRgb*>(parts[pass].constScanLine(y))[x];
                    const quint64 w = m_weight[pass];
                    sum[0] += qRed(p) * w;
                    sum[1] += qGreen(p) * w;
                    sum[2] += qBlue(p) * w;
                    sum[3] += qAlpha(p) * w;
                }
            }
            // Rounds halves up: with weights of 32 for 255 and 32 for 0, (8160 + 32) / 64 gives
            // 128. The total is not zero, as pass 0 holds the top left pixel of any picture. The
            // colours are premultiplied, so none exceeds its alpha, and the means keep to that
            // too.
            auto mean = [&](quint64 s) { return int((s + total / 2) / total); };
            row[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
        }
    }
    return out;
}

} // namespace

PngRowSink::PngRowSink(int width) : m_buffer(size_t(width) * 4), m_row(size_t(width)) {}

// The result lies in m_row and is overwritten by the next call, so a sink must use it up before it
// returns from take(). Rows of a pass may be narrower than the picture; only the first width
// pixels are then valid.
const QRgb* PngRowSink::premultiplied(int width) {
    const unsigned char* p = m_buffer.data();
    for (int x = 0; x < width; ++x, p += 4) {
        m_row[size_t(x)] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
    }
    return m_row.data();
}

std::unique_ptr<PngRowSink> PngRowSink::create(QSize size, QRect used, QSize target,
                                               bool interlaced) {
    if (!interlaced) {
        return std::make_unique<StreamSink>(size, used, target);
    }
    // Up to this size the passes are joined exactly before scaling; above it no canvas is kept,
    // and the blend of separately scaled passes stands in for it.
    if (qint64(used.width()) * used.height() <= kWholePixels) {
        return std::make_unique<CanvasSink>(size, used, target);
    }
    return std::make_unique<PassSink>(size, used, target);
}

} // namespace pelomir
