#pragma once

#include <QValidator>

namespace pelomir {

// The number box's rule for what is typed, pasted or dropped into it: digits only.
// Full-width digits become ASCII ones, invisible format characters and white space
// around the number are dropped; an edit that would bring in anything else is refused
// whole (QLineEdit::inputRejected), so the box keeps what it had. Any count of digits
// is acceptable here: the download tells a number of the wrong length.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumberValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
};

} // namespace pelomir
