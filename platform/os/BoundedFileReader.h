#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace pelomir {

// Reads a file into memory, never more than a limit, whatever size the file
// system reports for it (files under /proc report 0 and may never end).
class BoundedFileReader {
public:
    enum class Outcome {
        Ok,
        Unreadable, // cannot be opened or a read failed
        Empty,      // no bytes at all
        Refused,    // the head check said no; the rest was not read
        TooLarge,   // more than the limit; reading stopped there
    };
    struct Result {
        Outcome outcome = Outcome::Unreadable;
        QByteArray bytes; // the whole file when Ok
    };
    // Sees the file's first headBytes (fewer when the file is shorter)
    // before more than its first block is read; false refuses the file.
    using HeadCheck = std::function<bool(QByteArrayView head)>;

    static Result read(const QString& path, qint64 maxBytes, int headBytes = 0,
                       const HeadCheck& headCheck = {});
};

} // namespace pelomir
