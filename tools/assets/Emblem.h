#pragma once

#include <QImage>

namespace pelomir::assets {

// The decorative sticker: a black shield with a gold rim, a gold bull's head and lettering.
QImage paintEmblem(); // 89 x 91, transparent outside the shield

} // namespace pelomir::assets
