#pragma once

#include <QImage>

namespace pelomir::assets {

// The sample avatar: a pop-art poster of a singer in big glasses with a microphone,
// "LIVE!" across the top, flat colours, Ben-Day dots and bold ink outlines.
QImage paintPopArtSinger(); // 274 x 275, opaque

} // namespace pelomir::assets
