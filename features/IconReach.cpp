/*
 * Records which pixels of the icon are visible and shifts a position so that enough of them stay
 * inside an area. setShape() builds the mask and the row extents that the rest reads, so it has to
 * run before keptIn(). keptIn() first places the shape by its extents, then counts the pixels
 * really seen and steps inward while there are too few.
 */
#include "features/IconReach.h"

#include "features/CircleCoverage.h"

#include <algorithm>
#include <limits>

namespace pelomir {

namespace {

// Where a run of pixels [first, last], placed at `at`, overlaps [low, high] by n or more.
int overlapping(int at, int first, int last, int low, int high, int n) {
    // For a run 0 to 9, an area 0 to 99 and n 4, at may range from -6, where pixels -6 to 3 are
    // covered, to 96. The max() keeps clamp's bounds in order when the area is narrower than n;
    // the lower bound then wins.
    const int least = low + n - 1 - last;
    return std::clamp(at, least, std::max(least, high - n + 1 - first));
}

int towards(int from, int to) {
    return from < to ? 1 : from > to ? -1 : 0;
}

} // namespace

void IconReach::setShape(const QImage& shown) {
    const QImage argb = shown.convertToFormat(QImage::Format_ARGB32);
    m_mask = QImage(argb.size(), QImage::Format_Grayscale8);
    // -1 marks a row with no visible pixel; withinExtents() relies on it to skip such rows.
    m_left.assign(size_t(argb.height()), -1);
    m_right.assign(size_t(argb.height()), -1);
    std::vector<bool> columns(size_t(argb.width()), false);
    m_rows = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* mask = m_mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const bool seen = qAlpha(row[x]) >= CircleCoverage::kVisibleAlpha;
            mask[x] = seen ? 1 : 0;
            if (seen) {
                // The first visible pixel fixes the left end, while each later one moves the right
                // end on.
                m_left[size_t(y)] = m_left[size_t(y)] < 0 ? x : m_left[size_t(y)];
                m_right[size_t(y)] = x;
                columns[size_t(x)] = true;
            }
        }
        m_rows += m_left[size_t(y)] >= 0 ? 1 : 0;
    }
    m_columns = int(std::count(columns.begin(), columns.end(), true));
}

QPoint IconReach::keptIn(QPoint topLeft, const QRect& area, int least) const {
    // With no visible row there is nothing to keep in reach, and withinExtents() would find no
    // first or last row.
    if (m_rows == 0 || area.isEmpty()) {
        return topLeft;
    }
    QPoint at = withinExtents(topLeft, area, least);
    // A curved or open shape may show less than its extents promise: pull it in further.
    const QRect box(at, m_mask.size());
    // An axis is stepped only if the box sticks out of the area on it. The direction is set once,
    // so a box wholly inside gives a null step and the loop is skipped.
    const QPoint inward(box.left() < area.left() || box.right() > area.right()
                            ? towards(box.center().x(), area.center().x())
                            : 0,
                        box.top() < area.top() || box.bottom() > area.bottom()
                            ? towards(box.center().y(), area.center().y())
                            : 0);
    // A shape smaller than least can't show that much, so one with 3 visible rows is asked for 3.
    // Gaps don't count towards m_rows or m_columns.
    const int rows = std::min(least, m_rows);
    const int columns = std::min(least, m_columns);
    // The step count is bounded by width plus height, so the loop ends even where the wanted rows
    // and columns can't be reached.
    for (int step = m_mask.width() + m_mask.height(); step > 0 && !inward.isNull(); --step) {
        const Seen seen = seenIn(at, area);
        if (seen.rows >= rows && seen.columns >= columns) {
            break;
        }
        at += inward;
    }
    return at;
}

// At least `least` rows of the visible rows' extent in the area, and of the rows there, at
// least `least` columns of their visible extent.
QPoint IconReach::withinExtents(QPoint topLeft, const QRect& area, int least) const {
    const auto first = std::find_if(m_left.begin(), m_left.end(), [](int x) { return x >= 0; });
    const auto last = std::find_if(m_left.rbegin(), m_left.rend(), [](int x) { return x >= 0; });
    const int top = int(first - m_left.begin());
    // Turns the reverse iterator into an index: with 10 rows and the last visible one at 7, the
    // difference is 8 and bottom is 7.
    const int bottom = int(m_left.rend() - last) - 1;
    const int y = overlapping(topLeft.y(), top, bottom, area.top(), area.bottom(),
                              std::min(least, bottom - top + 1));
    int left = std::numeric_limits<int>::max();
    int right = -1;
    // Only rows inside the area at the new y count, so the horizontal fit is made for what shows
    // there and not for the shape's full width.
    for (int row = std::max(0, area.top() - y); row <= std::min(bottom, area.bottom() - y); ++row) {
        if (m_left[size_t(row)] >= 0) {
            left = std::min(left, m_left[size_t(row)]);
            right = std::max(right, m_right[size_t(row)]);
        }
    }
    if (right < 0) {
        return QPoint(topLeft.x(), y); // a gap of the shape spans the whole area
    }
    return QPoint(overlapping(topLeft.x(), left, right, area.left(), area.right(),
                              std::min(least, right - left + 1)),
                  y);
}

IconReach::Seen IconReach::seenIn(QPoint topLeft, const QRect& area) const {
    // Moves the area into the shape's own coordinates: with the area's left at 0 and the shape
    // placed at x -5, counting starts at mask column 5.
    const QRect part = area.translated(-topLeft).intersected(m_mask.rect());
    Seen seen;
    std::vector<bool> columns(size_t(part.width()), false);
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar* mask = m_mask.constScanLine(y);
        bool any = false;
        for (int x = part.left(); x <= part.right(); ++x) {
            if (mask[x]) {
                any = true;
                columns[size_t(x - part.left())] = true;
            }
        }
        seen.rows += any ? 1 : 0;
    }
    seen.columns = int(std::count(columns.begin(), columns.end(), true));
    return seen;
}

} // namespace pelomir
