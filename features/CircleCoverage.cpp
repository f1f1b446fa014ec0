/*
 * Reduces a picture to one span per row and tests those spans against an ellipse. Either
 * setShape() replaces the stored spans, kept in the picture's own pixel coordinates. placeOf()
 * then shifts them to a position and changes nothing, so a moved picture needs no new scan.
 */
#include "features/CircleCoverage.h"

#include <cmath>

namespace pelomir {

void CircleCoverage::setShape(const QImage& shown) {
    m_spans.clear();
    // The conversion makes the QRgb cast of each scan line valid whatever format came in.
    const QImage argb = shown.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int left = -1;
        int right = -1;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) >= kVisibleAlpha) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        if (left >= 0) {
            m_spans.push_back({y, left, right});
        }
    }
}

void CircleCoverage::setShape(QSize size) {
    m_spans.clear();
    for (int y = 0; y < size.height() && size.width() > 0; ++y) {
        m_spans.push_back({y, 0, size.width() - 1});
    }
}

CircleCoverage::Place CircleCoverage::placeOf(QPoint topLeft, const QRect& bounds) const {
    // Pixel centres against the ellipse; a row is inside when both its ends
    // are, as the ellipse is convex.
    const double cx = bounds.x() + bounds.width() / 2.0;
    const double cy = bounds.y() + bounds.height() / 2.0;
    const double rx = bounds.width() / 2.0;
    const double ry = bounds.height() / 2.0;
    bool anyInside = false;
    bool anyOutside = false;
    for (const Span& s : m_spans) {
        const double dy = (topLeft.y() + s.y + 0.5 - cy) / ry;
        // The ellipse's half width at this row: with rx = ry = 50 and dy = 0.6 it is 50 * 0.8 =
        // 40. A row beyond the ellipse gets -1, which makes the outside test true for any span and
        // the inside test false.
        const double half = dy * dy < 1.0 ? rx * std::sqrt(1.0 - dy * dy) : -1.0;
        const double left = topLeft.x() + s.left + 0.5;
        const double right = topLeft.x() + s.right + 0.5;
        anyOutside |= left < cx - half || right > cx + half;
        anyInside |= half >= 0.0 && right >= cx - half && left <= cx + half;
        if (anyInside && anyOutside) {
            return Place::PartlyOutside;
        }
    }
    return anyOutside ? Place::Outside : Place::Inside;
}

} // namespace pelomir
