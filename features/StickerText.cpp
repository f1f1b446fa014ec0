#include "features/StickerText.h"

#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>

namespace pelomir {

namespace {

// Stroking and uniting flatten curves at about a unit's precision: done this much larger, an
// edge stays smooth in a 2048-pixel export.
constexpr qreal kFine = 32;

// The path with a band of that width along its contours, as one shape.
QPainterPath stroked(const QPainterPath& path, qreal width) {
    const QPainterPath fine = QTransform::fromScale(kFine, kFine).map(path);
    QPainterPathStroker stroker;
    stroker.setWidth(width * kFine);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    const QPainterPath edged = stroker.createStroke(fine).united(fine);
    return QTransform::fromScale(1 / kFine, 1 / kFine).map(edged);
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
        m_edge = stroked(m_letters, std::max(1.0, size / 6));
    }
    const QPainterPath& ink = m_edge.isEmpty() ? m_letters : m_edge;
    if (choice.shadow) {
        const qreal drop = std::max(1.0, size / 12);
        m_shadow = ink.translated(drop, drop);
    }
    m_bounds = ink.boundingRect(); // the shadow falls beyond: turned on, it moves nothing
    if (choice.flow == TextFlow::Ring) {
        m_bounds = squareAbout(m_bounds, text_layout::kRingRadius);
    }
    if (m_bounds.isEmpty()) {
        m_bounds = QRectF(0, 0, 1, 1);
    }
}

bool StickerText::covers(QPointF at) const {
    return m_letters.contains(at) || (!m_edge.isEmpty() && m_edge.contains(at)) ||
           (!m_shadow.isEmpty() && m_shadow.contains(at));
}

} // namespace pelomir
