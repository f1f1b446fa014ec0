#pragma once

#include "platform/imaging/AnimationFrames.h"

#include <QByteArray>

namespace pelomir {

// Reads every frame of an animated GIF onto its canvas, which starts transparent, following
// each frame's disposal, with its delay and the loop count of a NETSCAPE2.0 block. Empty for a
// file of one frame; a frame whose data is cut short or corrupt refuses the file as damaged.
DecodedAnimation decodeGifAnimation(const QByteArray& bytes);

} // namespace pelomir
