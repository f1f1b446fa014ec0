/*
 * Writes a moment as Chinese text, choosing the time's form by its smallest part that is not zero.
 */
#include "platform/os/DateTimeText.h"

namespace pelomir {

QString dateTimeText(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    QString text = QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    // Seconds are tested first, so 14:00:09 keeps its zero minute: 14时0分9秒.
    if (t.second() != 0) {
        text += QStringLiteral("%1时%2分%3秒").arg(t.hour()).arg(t.minute()).arg(t.second());
    } else if (t.minute() != 0) {
        text += QStringLiteral("%1时%2分").arg(t.hour()).arg(t.minute());
    } else if (t.hour() != 0) {
        text += QStringLiteral("%1时").arg(t.hour());
    }
    return text;
}

} // namespace pelomir
