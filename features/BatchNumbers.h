#pragma once

#include <QString>
#include <QStringList>

namespace pelomir {

// The QQ numbers in a pasted or typed list: one a line, or separated by spaces, commas
// (, and ，) or 、. Each entry is read as the number box reads what is typed (full-width digits
// count, invisible format characters go); one that is not 5 to 12 digits is left out and named,
// and a number given again is done once.
struct NumberList {
    QStringList numbers;    // in the order first given
    QStringList invalid;    // the entries left out, as given
    QStringList duplicates; // each number given more than once, once

    static NumberList parse(const QString& text);
};

} // namespace pelomir
