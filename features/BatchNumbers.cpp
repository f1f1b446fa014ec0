/*
 * Splits a text into entries and sorts each into numbers, invalid or duplicates, comparing the
 * form qqNumber() returns, so that two spellings of one number meet as one.
 */
#include "features/BatchNumbers.h"

#include "features/AvatarRequest.h"

#include <QRegularExpression>
#include <QSet>

namespace pelomir {

NumberList NumberList::parse(const QString& text) {
    // Folded first, so that a full-width space or comma separates as an ASCII one does.
    static const QRegularExpression separators(QStringLiteral("[\\s,，、]+"));
    NumberList list;
    QSet<QString> seen;
    QSet<QString> repeated;
    for (const QString& entry : avatar::typedDigits(text).split(separators, Qt::SkipEmptyParts)) {
        const std::optional<QString> number = avatar::qqNumber(entry);
        if (!number) {
            list.invalid << entry;
        } else if (seen.contains(*number)) {
            // The second set keeps a number from being named again: 12345 given three times is
            // once in numbers and once in duplicates.
            if (!repeated.contains(*number)) {
                repeated.insert(*number);
                list.duplicates << *number;
            }
        } else {
            seen.insert(*number);
            list.numbers << *number;
        }
    }
    return list;
}

} // namespace pelomir
