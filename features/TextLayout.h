#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

namespace pelomir {

// How words run: in lines across, in columns down (竖排: characters upright, top to bottom,
// the columns from right to left), or along a circle (环形文字: centred at its top).
enum class TextFlow { Lines, Vertical, Ring };

// The letters' outlines for words in a font, one line, column or circle for each line of the
// text: lines centred on x = 0 from y = 0 down, columns from x = 0 leftwards and y = 0 down,
// circles about 0, 0.
namespace text_layout {

// The radius, in the outlines' own units, that the tops of a circle's letters reach: inside
// the round cut of the 150-pixel avatar, so that a ring laid over its middle keeps to it.
inline constexpr qreal kRingRadius = 70;

QPainterPath lines(const QString& text, const QFont& font);
QPainterPath columns(const QString& text, const QFont& font);
QPainterPath ring(const QString& text, const QFont& font);
QPainterPath laidOut(const QString& text, const QFont& font, TextFlow flow);

} // namespace text_layout

} // namespace pelomir
