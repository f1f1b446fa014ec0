#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

namespace pelomir {

// Where a picture lies against the circle (an ellipse for a rectangle that is
// no square) inscribed in a rectangle: the check behind the warning that a
// round avatar cuts off part of the icon. Only the picture's visible pixels
// count, so transparent corners of an icon may stick out.
class CircleCoverage {
public:
    enum class Place { Inside, PartlyOutside, Outside };

    // Pixels with at least this alpha count as visible.
    static constexpr int kVisibleAlpha = 64;

    // The visible pixels of the picture as it is shown, one pixel a unit.
    void setShape(const QImage& shown);
    // Every pixel of a rectangle of that size visible.
    void setShape(QSize size);

    // Where the shape, its top-left corner at topLeft, lies against the circle
    // inscribed in bounds. A shape with no visible pixel is Inside.
    Place placeOf(QPoint topLeft, const QRect& bounds) const;

private:
    // Visible pixels of one row, from the leftmost to the rightmost.
    struct Span {
        int y;
        int left;
        int right;
    };
    std::vector<Span> m_spans;
};

} // namespace pelomir
