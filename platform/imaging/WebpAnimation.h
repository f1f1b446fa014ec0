#pragma once

#include "platform/imaging/AnimationFrames.h"

#include <QByteArray>

namespace pelomir {

// Reads every frame of an animated WebP through libwebp's demuxer, which composites them on
// its canvas. Empty for a WebP of one frame; a frame that does not decode refuses the file as
// damaged.
DecodedAnimation decodeWebpAnimation(const QByteArray& bytes);

} // namespace pelomir
