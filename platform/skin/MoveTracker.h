#pragma once

#include <QPoint>

namespace pelomir {

// The move of a control that follows the pointer: the pointer keeps its
// offset from the control's top-left corner from the start of the move.
class MoveTracker {
public:
    void begin(QPoint pointer, QPoint controlTopLeft);
    void end() { m_active = false; }
    bool active() const { return m_active; }

    // The control's top-left corner for the pointer at the given place.
    QPoint placeFor(QPoint pointer) const { return pointer - m_offset; }

private:
    bool m_active = false;
    QPoint m_offset;
};

} // namespace pelomir
