#pragma once

#include <QImage>

namespace pelomir::assets {

// The window background: a soft, warmly lit living room with a young woman on a sofa
// playing a game among plush toys, blurred like a shallow-focus photograph.
QImage paintRoomPhoto(); // 1280 x 721, opaque

} // namespace pelomir::assets
