#include "platform/imaging/IconEntries.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace pelomir {

namespace {

constexpr qsizetype kDirectoryHead = 6;
constexpr qsizetype kEntryBytes = 16;

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

int side(qint64 value) {
    const qint64 length = std::abs(value);
    return length > std::numeric_limits<int>::max() ? -1 : int(length);
}

// A PNG: its header chunk follows the signature; a bitmap: an info header without the file
// header, twice as high as the picture, for the mask below it.
std::optional<QSize> ownSize(QByteArrayView picture) {
    if (picture.size() >= 24 && picture.first(8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8)) {
        return QSize(side(qFromBigEndian<quint32>(picture.data() + 16)),
                     side(qFromBigEndian<quint32>(picture.data() + 20)));
    }
    if (picture.size() >= 12 && le32(picture, 0) == 12) {
        return QSize(qFromLittleEndian<quint16>(picture.data() + 4),
                     qFromLittleEndian<quint16>(picture.data() + 6) / 2);
    }
    if (picture.size() >= 16 && le32(picture, 0) >= 16) {
        return QSize(side(qint32(le32(picture, 4))), side(qint32(le32(picture, 8)) / 2));
    }
    return std::nullopt;
}

} // namespace

QList<QSize> iconEntrySizes(QByteArrayView file) {
    QList<QSize> sizes;
    if (file.size() < kDirectoryHead) {
        return sizes;
    }
    const qsizetype claimed = qFromLittleEndian<quint16>(file.data() + 4);
    const qsizetype count = std::min(claimed, (file.size() - kDirectoryHead) / kEntryBytes);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = kDirectoryHead + i * kEntryBytes;
        const quint32 offset = le32(file, entry + 12);
        if (offset >= quint64(file.size())) {
            continue;
        }
        if (const std::optional<QSize> size = ownSize(file.sliced(offset))) {
            sizes.append(*size);
        }
    }
    return sizes;
}

} // namespace pelomir
