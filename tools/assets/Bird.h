#pragma once

#include <QImage>

namespace pelomir::assets {

// The program icon: a blue and white cartoon bird with an orange beak, flying to the right.
// Small sizes drop fine detail and thicken the outline so the shape still reads.
QImage paintBird(int size); // size x size, transparent background

} // namespace pelomir::assets
