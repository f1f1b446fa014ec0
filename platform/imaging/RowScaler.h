#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <vector>

namespace pelomir {

// Shrinks a picture while it is read, keeping only the result: the reader hands over its
// rows top to bottom, each as premultiplied ARGB with 8 bits per channel (QRgb values, as
// in QImage::Format_ARGB32_Premultiplied), and the scaler takes the `used` part of them to
// `target` by area averaging, so that every source pixel counts and thin lines stay
// visible. A target equal to the used part gives the pixels unchanged. Rows that never
// arrive (a file cut short) stay transparent.
//
// Enlarging by area gives blocks; where the target is larger in some direction and the
// used part is small, the scaler keeps it whole and scales it smoothly at the end instead.
class RowScaler {
public:
    // Used parts up to this many pixels are kept whole when the target is larger.
    static constexpr qint64 kWholePixels = 4'000'000;

    RowScaler(QRect used, QSize target);

    // Row number nextRow() of the picture, at least used.right() + 1 pixels wide.
    void addRow(const QRgb* row);
    int nextRow() const { return m_nextRow; }
    // Whether every row of the used part has arrived.
    bool complete() const { return m_nextRow > m_used.bottom(); }

    // The target-size picture, Format_ARGB32_Premultiplied.
    QImage result();

private:
    struct Share {
        int source; // column within the used part
        int target;
        quint32 weight;
    };

    void addToAccumulator(const QRgb* row);
    void finishTargetRow();

    QRect m_used;
    QSize m_target;
    int m_nextRow = 0;
    QImage m_out; // the target picture, or the used part when kept whole
    bool m_whole = false;
    std::vector<Share> m_shares;   // every overlap of a used column with a target column
    std::vector<quint32> m_rowSum; // one row shrunk across, 4 channels a pixel
    std::vector<quint64> m_sum;    // the target row being built, 4 channels a pixel
    int m_targetRow = 0;
    bool m_started = false; // whether m_sum holds anything
};

} // namespace pelomir
