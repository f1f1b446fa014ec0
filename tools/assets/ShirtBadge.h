#pragma once

#include <QImage>

namespace pelomir::assets {

// A blue T-shirt with "EX" on the chest, on a light studio background.
QImage paintShirtBadge(); // 100 x 100, opaque

} // namespace pelomir::assets
