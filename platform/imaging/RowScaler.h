#pragma once

#include "platform/imaging/NearestQuotient.h"

#include <QImage>
#include <QRect>
#include <QRgb>
#include <vector>

namespace pelomir {

// Shrinks a picture while it is read, keeping only the result: the reader hands over its
// rows top to bottom, each as premultiplied ARGB with 8 bits per channel (QRgb values, as
// in QImage::Format_ARGB32_Premultiplied), and the scaler takes the `used` part of them to
// `target` by area averaging, so that every source pixel counts and thin lines stay
// visible: each channel of a target pixel is the sum of the used pixels' channels, each
// weighted by the area it shares with the target pixel, divided by the target pixel's area
// and rounded to the nearest level, halves up. A target equal to the used part gives the
// pixels unchanged. Rows that never arrive (a file cut short) stay transparent. Sides of the
// used part up to kMaxSide pixels.
//
// Enlarging by area gives blocks; where the target is larger in some direction and the
// used part is small, the scaler keeps it whole and at the end enlarges it with the Lanczos
// filter (LanczosScaler), after an area average in a direction that shrinks.
class RowScaler {
public:
    // Used parts up to this many pixels are kept whole when the target is larger.
    static constexpr qint64 kWholePixels = 4'000'000;
    // Up to this, 255 times the side stays within 32 bits.
    static constexpr int kMaxSide = (1 << 24) - 1;

    RowScaler(QRect used, QSize target);

    // Row number nextRow() of the picture, at least used.right() + 1 pixels wide.
    void addRow(const QRgb* row);
    int nextRow() const { return m_nextRow; }

    // The target-size picture, Format_ARGB32_Premultiplied.
    QImage result();

private:
    // The right edge of a target column on the common scale: offset into used column.
    struct Edge {
        int column;
        quint32 offset; // 1 to m_across.target
    };

    void addToAccumulator(const uchar* row);
    void addWholeRow(const uchar* row);
    void foldWholeRows();
    void finishTargetRow();
    // The target row's sums across, 4 channels a pixel; before: room for the columns' and 4.
    template <typename Value, typename Sum>
    void shrinkAcross(const Value* sums, Sum* before, Sum* totals) const;
    template <typename Value> void divideRow(const Value* sums, uchar* out);

    QRect m_used;
    QSize m_target;
    int m_nextRow = 0;
    QImage m_out; // the target picture, or the used part when kept whole
    bool m_whole = false;
    // Positions on a common scale: a used column is `target` long and a target column `used`,
    // the sides divided by their greatest common divisor.
    struct Steps {
        qint64 used = 1;
        qint64 target = 1;
    };

    Steps m_across;
    Steps m_down;
    std::vector<Edge> m_edges; // one per target column
    // The used rows of the target row being built, weighted down and summed per used column,
    // 4 channels a pixel in the order of their bytes: in 16 bits when 255 times
    // m_down.used fits them (m_narrowDown), else in m_sum, with the rows that lie wholly
    // within the target row (if m_wholeRowsApart) summed unweighted in m_sum16 until they are
    // weighted into m_sum, at most kMaxWholeRows at a time.
    static constexpr int kMaxWholeRows = 0xffff / 0xff;
    bool m_narrowDown = false;
    bool m_wholeRowsApart = false;
    std::vector<quint16> m_sum16;
    std::vector<quint32> m_sum;
    int m_wholeRows = 0;
    // Room for shrinkAcross: for the narrow divisor, or else.
    std::vector<quint32> m_narrowScratch;
    std::vector<quint64> m_wideScratch;
    NearestQuotient m_average{1};
    int m_targetRow = 0;
    bool m_started = false; // whether the sums hold anything
};

} // namespace pelomir
