/*
 * Expands run-length coded BMP pixels in two steps. The constructor walks the codes once and
 * notes, for each row, the byte offset and column where its codes begin. decodeRow() then picks up
 * at that note and expands a single row, so rows need no particular order. Both walks have to
 * advance by the same number of bytes for each code, or the notes would point into the middle of
 * one. The coded bytes are not copied, so they must outlive the object.
 */
#include "platform/imaging/BmpRle.h"

#include <algorithm>

namespace pelomir {

namespace {

enum Escape { EndOfLine = 0, EndOfPicture = 1, Jump = 2 };

} // namespace

BmpRle::BmpRle(const uchar* data, qint64 size, int width, int height, bool fourBit)
    : m_data(data), m_size(size), m_width(width), m_height(height), m_fourBit(fourBit),
      m_starts(size_t(height)) {
    findRowStarts();
}

// RLE4 packs two pixels into a byte, so 5 pixels take 3 bytes, padded to 4; in RLE8 they take 5
// bytes, padded to 6.
qint64 BmpRle::literalBytes(int count) const {
    const qint64 bytes = m_fourBit ? (count + 1) / 2 : count;
    return (bytes + 1) & ~qint64(1); // literal runs are padded to 16 bits
}

// Follows the codes without decoding them. The column is kept no further than the width,
// where everything is cut off anyway.
void BmpRle::findRowStarts() {
    qint64 at = 0;
    int row = 0;
    int x = 0;
    // Written without a check, so the height must be at least 1.
    m_starts[0] = {0, 0};
    while (row < m_height) {
        if (at + 2 > m_size) {
            // m_complete stays false, but the rows noted so far can still be decoded.
            return; // cut short
        }
        const int count = m_data[at];
        const int code = m_data[at + 1];
        at += 2;
        if (count > 0) {
            x = std::min(m_width, x + count);
            m_draws = true;
        } else if (code == EndOfLine) {
            x = 0;
            if (++row < m_height) {
                m_starts[size_t(row)] = {at, 0};
            }
        } else if (code == EndOfPicture) {
            break;
        } else if (code == Jump) {
            if (at + 2 > m_size) {
                return;
            }
            x = std::min(m_width, x + m_data[at]);
            const int down = m_data[at + 1];
            at += 2;
            row += down;
            // A jump keeps the column: (3, 2) from row 4, column 10 starts row 6 at column 13. Row
            // 5 keeps offset -1 and decodes as transparent. A jump with no rows down leaves the
            // noted start alone, as decodeRow() follows it itself.
            if (down > 0 && row < m_height) {
                m_starts[size_t(row)] = {at, x};
            }
        } else {
            if (at + literalBytes(code) > m_size) {
                return;
            }
            at += literalBytes(code);
            x = std::min(m_width, x + code);
            m_draws = true;
        }
    }
    m_complete = true;
}

void BmpRle::putRun(const QRgb* colours, QRgb* out, int& x, int count, int value) const {
    const int end = std::min(m_width, x + count);
    if (!m_fourBit) {
        std::fill(out + x, out + end, colours[value]);
        x = end;
        return;
    }
    // The two halves of the byte alternate, high one first: value 0x12 with a count of 3 gives
    // colours 1, 2, 1.
    for (int i = 0; x < end; ++i, ++x) {
        out[x] = colours[i % 2 == 0 ? value >> 4 : value & 0x0f];
    }
}

void BmpRle::putLiterals(const QRgb* colours, QRgb* out, int& x, int count,
                         const uchar* from) const {
    const int end = std::min(m_width, x + count);
    for (int i = 0; x < end; ++i, ++x) {
        out[x] =
            colours[m_fourBit ? (i % 2 == 0 ? from[i / 2] >> 4 : from[i / 2] & 0x0f) : from[i]];
    }
}

void BmpRle::decodeRow(int row, const QRgb* colours, QRgb* out) const {
    std::fill(out, out + m_width, 0);
    // A row outside the picture gets the default start, whose offset of -1 leaves it transparent.
    const RowStart start = row >= 0 && row < m_height ? m_starts[size_t(row)] : RowStart{};
    if (start.offset < 0) {
        return;
    }
    qint64 at = start.offset;
    int x = start.x;
    while (at + 2 <= m_size) {
        const int count = m_data[at];
        const int code = m_data[at + 1];
        at += 2;
        if (count > 0) {
            putRun(colours, out, x, count, code);
        } else if (code == EndOfLine || code == EndOfPicture) {
            return;
        } else if (code == Jump) {
            if (at + 2 > m_size || m_data[at + 1] > 0) {
                return; // the rest of this row is skipped
            }
            x = std::min(m_width, x + m_data[at]);
            at += 2;
        } else {
            if (at + literalBytes(code) > m_size) {
                return;
            }
            putLiterals(colours, out, x, code, m_data + at);
            at += literalBytes(code);
        }
    }
}

} // namespace pelomir
