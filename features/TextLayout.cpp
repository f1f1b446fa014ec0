#include "features/TextLayout.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace pelomir::text_layout {

namespace {

// Where the baseline lies in a CJK character's square, from its top, in ems.
constexpr qreal kIdeographicBaseline = 0.88;
// The column pitch of 竖排 and the gap between a circle's letters, in ems.
constexpr qreal kColumnPitch = 1.3;
constexpr qreal kRingGap = 0.06;
// The share of a circle that a long line may take before its letters close up.
constexpr qreal kRingMostArc = 0.9;

// Marks that turn a quarter in vertical lines: brackets, dashes, ellipses, waves.
const QString kTurnedInColumns =
    QStringLiteral("（）《》〈〉【】「」『』〔〕［］｛｝—–…‥～ー-_()[]{}<>~");
// Marks that move to the upper right of their square in vertical lines.
const QString kRaisedInColumns = QStringLiteral("，。、．,.");

qreal emOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}

QStringList graphemes(const QString& line) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype from = 0;
    while (finder.toNextBoundary() >= 0) {
        out << line.mid(from, finder.position() - from);
        from = finder.position();
    }
    return out;
}

QPainterPath glyph(const QFont& font, const QString& g, QPointF baselineStart) {
    QPainterPath path;
    path.addText(baselineStart, font, g);
    return path;
}

// One column, its characters' squares from y = 0 down, centred on x.
void addColumn(QPainterPath& out, const QString& line, const QFont& font, qreal x) {
    const QFontMetricsF metrics(font);
    const qreal em = emOf(font);
    qreal y = 0;
    for (const QString& g : graphemes(line)) {
        const qreal advance = metrics.horizontalAdvance(g);
        if (g.trimmed().isEmpty()) {
            y += g == QStringLiteral("　") ? em : em / 2;
        } else if (kTurnedInColumns.contains(g)) {
            QTransform turn;
            turn.translate(x, y + advance / 2);
            turn.rotate(90);
            out.addPath(
                turn.map(glyph(font, g, QPointF(-advance / 2, (kIdeographicBaseline - 0.5) * em))));
            y += advance;
        } else {
            const QPointF raise =
                kRaisedInColumns.contains(g) ? QPointF(0.5, -0.6) * em : QPointF();
            out.addPath(
                glyph(font, g, QPointF(x - advance / 2, y + kIdeographicBaseline * em) + raise));
            y += advance >= 0.75 * em ? em : 0.8 * em;
        }
    }
}

// One line on a circle about 0, 0: the tops of its letters at outer, centred at the top.
void addArc(QPainterPath& out, const QString& line, const QFont& font, qreal outer) {
    const QFontMetricsF metrics(font);
    const qreal em = emOf(font);
    const qreal above = std::max(0.5 * em, -glyph(font, line, QPointF()).boundingRect().top());
    const qreal radius = std::max(em, outer - above);
    const QStringList all = graphemes(line);
    std::vector<qreal> advances;
    qreal length = 0;
    for (const QString& g : all) {
        advances.push_back(metrics.horizontalAdvance(g));
        length += advances.back();
    }
    length += kRingGap * em * qreal(std::max<qsizetype>(0, all.size() - 1));
    const qreal most = 2 * std::numbers::pi * radius * kRingMostArc;
    const qreal squeeze = length > most ? most / length : 1;
    qreal along = -length / 2;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const qreal advance = advances[size_t(i)];
        const qreal angle = (along + advance / 2) * squeeze / radius;
        QTransform place;
        place.translate(radius * std::sin(angle), -radius * std::cos(angle));
        place.rotateRadians(angle);
        out.addPath(place.map(glyph(font, all[i], QPointF(-advance / 2, 0))));
        along += advance + kRingGap * em;
    }
}

} // namespace

QPainterPath lines(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    QPainterPath out;
    qreal baseline = metrics.ascent();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        out.addText(QPointF(-metrics.horizontalAdvance(line) / 2, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    return out;
}

QPainterPath columns(const QString& text, const QFont& font) {
    QPainterPath out;
    qreal x = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        addColumn(out, line, font, x);
        x -= kColumnPitch * emOf(font);
    }
    return out;
}

QPainterPath ring(const QString& text, const QFont& font) {
    const qreal pitch = QFontMetricsF(font).lineSpacing();
    QPainterPath out;
    qreal outer = kRingRadius;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        addArc(out, line, font, outer);
        outer -= pitch;
    }
    return out;
}

QPainterPath laidOut(const QString& text, const QFont& font, TextFlow flow) {
    QPainterPath out;
    switch (flow) {
    case TextFlow::Lines:
        out = lines(text, font);
        break;
    case TextFlow::Vertical:
        out = columns(text, font);
        break;
    case TextFlow::Ring:
        out = ring(text, font);
        break;
    }
    out.setFillRule(Qt::WindingFill);
    return out;
}

} // namespace pelomir::text_layout
