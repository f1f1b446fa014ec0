/*
 * Records the pointer's offset, which placeFor() subtracts from later pointer positions.
 */
#include "platform/skin/MoveTracker.h"

namespace pelomir {

void MoveTracker::begin(QPoint pointer, QPoint controlTopLeft) {
    m_offset = pointer - controlTopLeft;
    m_active = true;
}

} // namespace pelomir
