#include "features/StickerText.h"

#include <QFontMetricsF>
#include <QPainterPathStroker>

namespace pelomir {

TextRef StickerText::make(const Choice& choice) {
    return TextRef(new StickerText(choice));
}

StickerText::StickerText(const Choice& choice) : m_choice(choice) {
    QFont font(choice.family);
    font.setPixelSize(std::max(1, choice.pixelSize));
    const QFontMetricsF metrics(font);
    qreal baseline = metrics.ascent();
    for (const QString& line : choice.text.split(QLatin1Char('\n'))) {
        m_letters.addText(QPointF(0, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    m_letters.setFillRule(Qt::WindingFill);
    m_bounds = m_letters.boundingRect();
    if (choice.outline) {
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(1.0, choice.pixelSize / 6.0));
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        m_edge = stroker.createStroke(m_letters).united(m_letters);
        m_bounds = m_edge.boundingRect();
    }
    if (m_bounds.isEmpty()) {
        m_bounds = QRectF(0, 0, 1, 1);
    }
}

bool StickerText::covers(QPointF at) const {
    return m_letters.contains(at) || (!m_edge.isEmpty() && m_edge.contains(at));
}

} // namespace pelomir
