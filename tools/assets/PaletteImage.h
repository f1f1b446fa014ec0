#pragma once

#include <QImage>

namespace pelomir::assets {

// Reduces a picture with alpha to at most 256 colours (median cut on the colours weighted
// by their error, index 0 fully transparent), so it stores as a much smaller palette PNG.
// Deterministic: the same picture always gives the same palette and indices.
QImage toPalette(const QImage& image);

} // namespace pelomir::assets
