#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

namespace pelomir {

// Keeps the icon within reach of an area (the window): wherever it is dragged or pushed, some
// of its visible pixels stay in the area, so that it can never be lost. Only visible pixels
// count, so a frame's clear middle and corners are no hold.
class IconReach {
public:
    // The visible pixels (alpha 64 or more) of the picture as it is shown, one pixel a unit.
    void setShape(const QImage& shown);

    // The top-left corner nearest to topLeft, as far as a simple search finds it, at which the
    // shape's visible pixels in the area lie on at least `least` rows and `least` columns
    // (fewer when the shape has fewer).
    QPoint keptIn(QPoint topLeft, const QRect& area, int least) const;

private:
    struct Seen {
        int rows = 0;
        int columns = 0;
    };
    Seen seenIn(QPoint topLeft, const QRect& area) const;
    QPoint withinExtents(QPoint topLeft, const QRect& area, int least) const;

    QImage m_mask;           // Format_Grayscale8: 1 where visible
    std::vector<int> m_left; // each row's first and last visible column; -1 for none
    std::vector<int> m_right;
    int m_rows = 0; // how many rows and columns hold a visible pixel
    int m_columns = 0;
};

} // namespace pelomir
