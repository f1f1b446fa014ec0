/*
 * Marks paths inside plain text and turns such text into HTML that keeps a marked path on one
 * line. markedPath() sets the marks, messageHtml() looks for them line by line, and
 * withoutPathMarks() strips them for plain use.
 */
#include "platform/ui/MessageText.h"

#include <QStringList>
#include <algorithm>

namespace pelomir {

namespace {

constexpr QChar kPathStart(0x2068);
constexpr QChar kPathEnd(0x2069);

QString escaped(const QString& plain) {
    return plain.toHtmlEscaped();
}

} // namespace

QString markedPath(const QString& path) {
    return kPathStart + path + kPathEnd;
}

QString withoutPathMarks(const QString& text) {
    QString plain = text;
    plain.remove(kPathStart);
    plain.remove(kPathEnd);
    return plain;
}

// Each line is a block of its own: Qt keeps a block, not a run of text, from breaking.
QString messageHtml(const QString& text, const QFontMetrics& metrics, int width) {
    QString html;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype start = line.indexOf(kPathStart);
        const qsizetype end = start < 0 ? -1 : line.indexOf(kPathEnd, start);
        // Without a complete pair of marks the line may wrap; an empty one gets a space so that
        // its block keeps its height.
        if (end < 0) {
            html += QStringLiteral("<div>") +
                    (line.isEmpty() ? QStringLiteral("&nbsp;") : escaped(withoutPathMarks(line))) +
                    QStringLiteral("</div>");
            continue;
        }
        const QString before = withoutPathMarks(line.left(start));
        const QString after = withoutPathMarks(line.mid(end + 1));
        // With width 500 and 120 taken by the text around it, the path gets 380; with 400 taken it
        // still gets 250, and the line runs wider than asked.
        const int room = width - metrics.horizontalAdvance(before + after);
        const QString path = metrics.elidedText(line.mid(start + 1, end - start - 1),
                                                Qt::ElideMiddle, std::max(room, width / 2));
        // Escaped after shortening, so that entities are neither measured nor cut.
        html += QStringLiteral("<div style=\"white-space:nowrap\">") +
                escaped(before + path + after) + QStringLiteral("</div>");
    }
    return html;
}

} // namespace pelomir
