#pragma once

#include <QImage>
#include <QSize>

namespace pelomir {

// Resamples a premultiplied ARGB picture with the Lanczos-3 filter, for enlargements: sharper
// than bilinear interpolation, as vips and ImageMagick enlarge. Each direction is done on its
// own; a target pixel's centre maps onto the source by the sides' ratio, and the taps that
// fall outside the picture are dropped and the rest weighted up to one. Working on
// premultiplied values keeps transparent pixels from darkening the edges; the results are
// rounded and clamped, the colours to no more than the alpha, so the filter's overshoot next
// to a hard edge never wraps round. A direction that shrinks widens the filter, but
// reductions belong to RowScaler's exact area average.
class LanczosScaler {
public:
    static constexpr int kLobes = 3;

    // The filter's weight at distance x, in source pixels, from a target pixel's centre.
    static double weight(double x);

    // source in Format_ARGB32_Premultiplied (converted if not); a Format_ARGB32_Premultiplied
    // picture of target's size.
    static QImage scaled(const QImage& source, QSize target);
};

} // namespace pelomir
