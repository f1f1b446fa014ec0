#include "features/StickerText.h"

#include <QPainterPathStroker>
#include <cmath>

namespace pelomir {

namespace {

// A band of that width along the path's contours, to be filled with the winding rule; its
// curves stay curves, so that it is smooth at any size.
QPainterPath bandAlong(const QPainterPath& path, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path);
}

// The square about 0, 0 that holds the rectangle.
QRectF squareAbout(const QRectF& r, qreal least) {
    const qreal half = std::max(
        {least, std::abs(r.left()), std::abs(r.right()), std::abs(r.top()), std::abs(r.bottom())});
    return QRectF(-half, -half, 2 * half, 2 * half);
}

} // namespace

TextRef StickerText::make(const Choice& choice) {
    return TextRef(new StickerText(choice));
}

StickerText::StickerText(const Choice& choice) : m_choice(choice) {
    const qreal size = std::max(1, choice.pixelSize);
    QFont font(choice.family);
    font.setPixelSize(int(size));
    font.setBold(choice.bold);
    m_letters = text_layout::laidOut(choice.text, font, choice.flow);
    if (choice.outline) {
        m_edge = bandAlong(m_letters, std::max(1.0, size / 6));
    }
    if (choice.shadow) {
        const qreal drop = std::max(1.0, size / 12);
        m_shadowOffset = QPointF(drop, drop);
    }
    m_ink = m_letters.boundingRect().united(m_edge.boundingRect());
    m_bounds = m_ink; // the shadow falls beyond: turned on, it moves nothing
    if (choice.flow == TextFlow::Ring) {
        m_bounds = squareAbout(m_bounds, text_layout::kRingRadius);
    }
    if (m_bounds.isEmpty()) {
        m_bounds = QRectF(0, 0, 1, 1);
    }
}

QRectF StickerText::reach() const {
    return choice().shadow ? m_ink.united(m_ink.translated(m_shadowOffset)) : m_ink;
}

bool StickerText::inkAt(QPointF at) const {
    return m_letters.contains(at) || (!m_edge.isEmpty() && m_edge.contains(at));
}

bool StickerText::covers(QPointF at) const {
    return inkAt(at) || (m_choice.shadow && inkAt(at - m_shadowOffset));
}

} // namespace pelomir
