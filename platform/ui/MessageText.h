#pragma once

#include <QFontMetrics>
#include <QString>

namespace pelomir {

// A path in a message is held between the first-strong and pop-directional isolates, which
// no text shows, so that the box showing the message can keep it whole.
QString markedPath(const QString& path);
// The message without those marks: for the clipboard, where a path must be typed back as is.
QString withoutPathMarks(const QString& text);

// The message as rich text for a box whose lines are at most `width` pixels wide: a line that
// holds a marked path never breaks, the path's middle elided when the line would be wider.
QString messageHtml(const QString& text, const QFontMetrics& metrics, int width);

} // namespace pelomir
