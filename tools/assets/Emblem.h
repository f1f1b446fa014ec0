#pragma once

#include <QImage>

namespace pelomir::assets {

// Drawn at this many times its 89 x 91 design: the icon's 60 pixel box is 819 pixels of a
// 2048 export, and the picture is to be sharp there too.
inline constexpr int kEmblemScale = 9;

// The decorative sticker: a black shield with a gold rim, a gold bull's head and lettering.
QImage paintEmblem(); // 801 x 819, transparent outside the shield

} // namespace pelomir::assets
