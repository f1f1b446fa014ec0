/*
 * Gathers the rows of a picture, in stored order, into the part and size that a box keeps. The
 * plan is made for the upright picture and mapped back to the stored orientation, so scaling
 * happens before any turn and finish() only has to turn the small result. checkStreamedSize()
 * judges a declared size against limits, one of which is shared by the whole process and can be
 * lowered.
 */
#include "platform/imaging/BoxRows.h"

#include "platform/imaging/IccLut.h"

#include <algorithm>
#include <atomic>

namespace pelomir {

namespace {

// No format read this way packs more than some 8000 pixels into a byte.
constexpr qint64 kMaxPixelsPerByte = 20'000;
constexpr qint64 kAlwaysBelievable = 4096 * 4096;

std::atomic<qint64> g_pixelLimit = limits::kMaxPixels;

QRect usedPart(QSize stored, Transformations transform, const BoxPlan& plan) {
    const QSize shown = shownSize(stored, transform);
    return storedRect(usedRect(shown, plan), stored, transform);
}

// For a picture that turns sideways, a plan of 100 x 50 is scaled to 50 x 100, which upright()
// then swaps back.
QSize storedTarget(Transformations transform, const BoxPlan& plan) {
    return turnsSideways(transform) ? plan.size.transposed() : plan.size;
}

} // namespace

DecodedPicture::Status checkStreamedSize(QSize stored, qint64 fileBytes) {
    using Status = DecodedPicture::Status;
    if (stored.isEmpty()) {
        return Status::NotAPicture;
    }
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (tooManyPixels(stored) || pixels > g_pixelLimit) {
        return Status::TooLarge;
    }
    // 5000 x 5000 pixels from 1000 bytes make 25,000 per byte, which is refused; from 2000 bytes
    // they make 12,500 and pass. Up to 16,777,216 pixels the ratio is not looked at. The max()
    // avoids a division by zero.
    const bool bomb =
        pixels > kAlwaysBelievable && pixels / std::max<qint64>(fileBytes, 1) > kMaxPixelsPerByte;
    return bomb ? Status::NotAPicture : Status::Ok;
}

void setStreamedPixelLimit(qint64 pixels) {
    g_pixelLimit = std::min(pixels, limits::kMaxPixels);
}

void rgbaToPremultiplied(const uchar* from, QRgb* to, int width, bool premultiplied) {
    for (int x = 0; x < width; ++x, from += 4) {
        // No premultiplied channel may exceed its alpha, so a 200 with alpha 128 is cut to 128.
        const int a = from[3];
        to[x] = premultiplied ? qRgba(std::min<int>(from[0], a), std::min<int>(from[1], a),
                                      std::min<int>(from[2], a), a)
                              : qPremultiply(qRgba(from[0], from[1], from[2], a));
    }
}

BoxRows::BoxRows(QSize stored, Transformations transform, QSize boxPixels, DisplayMode mode)
    : BoxRows(stored, transform, planFor(shownSize(stored, transform), boxPixels, mode)) {}

// m_scaler is built from m_used, so m_used has to stay declared before it.
BoxRows::BoxRows(QSize stored, Transformations transform, const BoxPlan& plan)
    : m_stored(stored), m_transform(transform), m_used(usedPart(stored, transform, plan)),
      m_scaler(m_used, storedTarget(transform, plan)) {}

bool BoxRows::wantsNextRow() const {
    const int y = m_scaler.nextRow();
    return y >= m_used.top() && y <= m_used.bottom();
}

void BoxRows::addRow(const QRgb* row) {
    m_scaler.addRow(row);
}

void BoxRows::addClearRows(int count) {
    if (m_clear.empty()) {
        m_clear.assign(size_t(std::max(1, m_stored.width())), 0);
    }
    // Stops at the picture's last row, so a count that is too large adds just the rows still due.
    for (int i = 0; i < count && m_scaler.nextRow() < m_stored.height(); ++i) {
        m_scaler.addRow(m_clear.data());
    }
}

DecodedPicture BoxRows::finish(int frameCount) {
    DecodedPicture picture;
    picture.status = DecodedPicture::Status::Ok;
    picture.image = upright(m_scaler.result(), m_transform);
    picture.image = withProfileApplied(std::move(picture.image), m_icc);
    picture.sourceSize = shownSize(m_stored, m_transform);
    picture.frameCount = frameCount;
    return picture;
}

} // namespace pelomir
