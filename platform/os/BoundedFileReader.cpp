#include "platform/os/BoundedFileReader.h"

#include <QFile>
#include <algorithm>

namespace pelomir {

namespace {

constexpr qint64 kFirstChunkBytes = 64 * 1024;
constexpr qint64 kChunkBytes = 1024 * 1024;

using Outcome = BoundedFileReader::Outcome;

// Appends up to count bytes; false when a read failed. Short reads go on
// until the end of the file.
bool readMore(QFile& file, QByteArray& bytes, qint64 count) {
    const qint64 start = bytes.size();
    bytes.resize(start + count);
    qint64 got = 0;
    while (got < count) {
        const qint64 n = file.read(bytes.data() + start + got, count - got);
        if (n < 0) {
            bytes.resize(start + got);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    bytes.resize(start + got);
    return true;
}

} // namespace

BoundedFileReader::Result BoundedFileReader::read(const QString& path, qint64 maxBytes,
                                                  int headBytes, const HeadCheck& headCheck) {
    Result result;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return result;
    }
    // Whole blocks: some files of the kernel's refuse reads of odd sizes.
    QByteArray bytes;
    if (!readMore(file, bytes, kFirstChunkBytes)) {
        return result;
    }
    if (bytes.isEmpty()) {
        result.outcome = Outcome::Empty;
        return result;
    }
    if (headCheck && !headCheck(QByteArrayView(bytes).first(
                         std::min<qsizetype>(bytes.size(), std::max(headBytes, 0))))) {
        result.outcome = Outcome::Refused;
        return result;
    }
    // The reported size only refuses early; what is read decides.
    if (file.size() > maxBytes) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    bytes.reserve(std::min(file.size(), maxBytes) + 1);
    qint64 before = 0;
    while (bytes.size() <= maxBytes && bytes.size() > before) {
        before = bytes.size();
        if (!readMore(file, bytes, kChunkBytes)) {
            return result;
        }
    }
    if (bytes.size() > maxBytes) {
        result.outcome = Outcome::TooLarge;
        return result;
    }
    result.outcome = Outcome::Ok;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace pelomir
