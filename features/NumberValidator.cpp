/*
 * Passes typed or pasted text through avatar::typedDigits before judging it, and writes the result
 * back into the edit only once what remains has proved to be ASCII digits.
 */
#include "features/NumberValidator.h"

#include "features/AvatarRequest.h"

#include <algorithm>

namespace pelomir {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

NumberValidator::NumberValidator(QObject* parent) : QValidator(parent) {}

QValidator::State NumberValidator::validate(QString& input, int& pos) const {
    const QString digits = avatar::typedDigits(input).trimmed();
    // An empty text passes, as std::all_of holds for no characters, so the box can be cleared.
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return Invalid;
    }
    if (digits != input) {
        // The caret stays after the digits that were before it.
        const QString before = avatar::typedDigits(input.left(pos));
        const auto kept = qsizetype(std::count_if(before.begin(), before.end(), isAsciiDigit));
        // For " 12" with the caret at 2, one digit lies before it, so the caret becomes 1 in "12".
        pos = int(std::min(kept, digits.size()));
        input = digits;
    }
    return Acceptable;
}

} // namespace pelomir
