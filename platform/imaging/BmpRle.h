#pragma once

#include <QRgb>
#include <vector>

namespace pelomir {

// The run-length coded pixels of a BMP (RLE8 or RLE4). The stream is walked once to find
// where each row starts, so that rows can then be decoded in any order; pixels that the
// stream skips (by a jump or an early end of line or picture) are not delivered.
class BmpRle {
public:
    BmpRle(const uchar* data, qint64 size, int width, int height, bool fourBit);

    // False when the stream ends before its end-of-picture code and its last row.
    bool complete() const { return m_complete; }
    // False when the stream sets no pixel at all.
    bool drawsAnything() const { return m_draws; }

    // A row as stored (0 is the bottom row of a bottom-up picture) in the colours of the
    // 256 indices; transparent where nothing was delivered.
    void decodeRow(int row, const QRgb* colours, QRgb* out) const;

private:
    struct RowStart {
        qint64 offset = -1; // none: the stream jumps over the row
        int x = 0;
    };

    void findRowStarts();
    void putRun(const QRgb* colours, QRgb* out, int& x, int count, int value) const;
    void putLiterals(const QRgb* colours, QRgb* out, int& x, int count, const uchar* from) const;
    qint64 literalBytes(int count) const;

    const uchar* m_data;
    qint64 m_size;
    int m_width;
    int m_height;
    bool m_fourBit;
    bool m_complete = false;
    bool m_draws = false;
    std::vector<RowStart> m_starts;
};

} // namespace pelomir
