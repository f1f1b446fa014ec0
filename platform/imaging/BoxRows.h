#pragma once

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/DecodedPicture.h"
#include "platform/imaging/RowScaler.h"

#include <QRgb>
#include <vector>

namespace pelomir {

// The size checks of a reader that streams its rows: the limits, and a file far too small
// for the pixels it claims (a bomb, which would cost a second of work for a blank picture).
DecodedPicture::Status checkStreamedSize(QSize stored, qint64 fileBytes);

// Lowers the pixel count above which checkStreamedSize refuses a picture as too large (at
// most limits::kMaxPixels). For the fuzz target: its instrumented build spends some 25 times
// as long on each pixel, so that believable large pictures would take it for hangs.
void setStreamedPixelLimit(qint64 pixels);

// A row of RGBA bytes, straight or already premultiplied, as premultiplied ARGB.
void rgbaToPremultiplied(const uchar* from, QRgb* to, int width, bool premultiplied);

// Takes the rows of a picture as stored, top to bottom, each as premultiplied ARGB, into
// what a box keeps of it, and turns that upright at the end. Rows that never arrive stay
// transparent.
class BoxRows {
public:
    BoxRows(QSize stored, Transformations transform, QSize boxPixels, DisplayMode mode);

    int width() const { return m_stored.width(); }
    int nextRow() const { return m_scaler.nextRow(); }
    // Whether the next row is one the box keeps; the others may be handed over unfilled.
    bool wantsNextRow() const;

    void addRow(const QRgb* row);
    // Rows that stay transparent.
    void addClearRows(int count);
    // The colours' embedded ICC profile, which finish() applies; none for sRGB.
    void setProfile(const QByteArray& icc) { m_icc = icc; }

    DecodedPicture finish(int frameCount = 1);

private:
    BoxRows(QSize stored, Transformations transform, const BoxPlan& plan);

    QSize m_stored;
    Transformations m_transform;
    QRect m_used;
    RowScaler m_scaler;
    std::vector<QRgb> m_clear;
    QByteArray m_icc;
};

} // namespace pelomir
