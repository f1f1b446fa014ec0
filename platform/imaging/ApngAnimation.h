#pragma once

#include "platform/imaging/AnimationFrames.h"
#include "platform/imaging/PictureStream.h"

#include <QByteArray>

namespace pelomir {

// Reads every frame of an animated PNG (its acTL, fcTL and fdAT chunks) onto its canvas,
// blending and disposing of each as its fcTL says; each frame's pixels are decoded as a PNG
// of their own, with the file's palette and colour chunks. Empty for a PNG that is no
// animation or has one frame; a frame that does not decode refuses the file as damaged.
DecodedAnimation decodePngAnimation(const QByteArray& bytes);

// Whether a PNG has an acTL chunk before its pixels, found by its chunks' headers alone.
bool isAnimatedPng(PictureStream& stream);

} // namespace pelomir
