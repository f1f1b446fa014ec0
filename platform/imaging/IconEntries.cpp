/*
 * Works on the raw bytes of an icon file: a 6-byte head with the entry count at byte 4, 16-byte
 * directory entries, and pictures found by the offsets in them. It lists the pictures' own sizes,
 * applies the transparency mask of 24-bit bitmaps, extracts embedded colour profiles, and rebuilds
 * the file with plain 40-byte bitmap headers. Counts, offsets and sizes from the file are held
 * against its real length before they are followed.
 */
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
constexpr quint32 kEmbedded = 0x4d424544; // a V5 header's 'MBED': the profile is in the file

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// Widened to qint64 so that abs works for -2147483648 too. A length that does not fit an int
// becomes -1, which makes the QSize invalid.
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
    // The old 12-byte header holds its width and height in 16 bits each.
    if (picture.size() >= 12 && le32(picture, 0) == 12) {
        return QSize(qFromLittleEndian<quint16>(picture.data() + 4),
                     qFromLittleEndian<quint16>(picture.data() + 6) / 2);
    }
    if (picture.size() >= 16 && le32(picture, 0) >= 16) {
        // A stored height of 64 means 32 rows of picture; -64, for rows stored top down, gives 32
        // as well.
        return QSize(side(qint32(le32(picture, 4))), side(qint32(le32(picture, 8)) / 2));
    }
    return std::nullopt;
}

// The entry's picture when it is a bitmap with an info header; empty otherwise.
QByteArrayView entryBitmap(QByteArrayView file, int entry) {
    const qsizetype at = kDirectoryHead + qsizetype(entry) * kEntryBytes;
    if (entry < 0 || at + kEntryBytes > file.size() ||
        qFromLittleEndian<quint16>(file.data() + 4) <= entry) {
        return {};
    }
    const quint32 offset = le32(file, at + 12);
    // The offset is tested first so that the subtraction cannot wrap, and the 40 bytes must be
    // there before the header length is read.
    if (offset >= quint64(file.size()) || file.size() - offset < 40 || le32(file, offset) < 40) {
        return {};
    }
    // The view runs to the end of the file, not to the end of the entry, so later checks against
    // its size guard the file's bounds only.
    return file.sliced(offset);
}

} // namespace

QList<QSize> iconEntrySizes(QByteArrayView file) {
    QList<QSize> sizes;
    if (file.size() < kDirectoryHead) {
        return sizes;
    }
    const qsizetype claimed = qFromLittleEndian<quint16>(file.data() + 4);
    // A 40-byte file has room for (40 - 6) / 16 = 2 entries, whatever its head claims.
    const qsizetype count = std::min(claimed, (file.size() - kDirectoryHead) / kEntryBytes);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = kDirectoryHead + i * kEntryBytes;
        const quint32 offset = le32(file, entry + 12);
        if (offset >= quint64(file.size())) {
            // A skipped entry leaves no gap in the list, so a position there need not be the
            // directory index.
            continue;
        }
        if (const std::optional<QSize> size = ownSize(file.sliced(offset))) {
            sizes.append(*size);
        }
    }
    return sizes;
}

QImage withIconMask(QByteArrayView file, int entry, QImage image) {
    const QByteArrayView bitmap = entryBitmap(file, entry);
    if (bitmap.isEmpty()) {
        return image;
    }
    const quint32 header = le32(bitmap, 0);
    const qint64 width = qint32(le32(bitmap, 4));
    const qint64 height = qint32(le32(bitmap, 8)) / 2;
    // The upper bound also turns away a PNG, whose signature read as a header length is far above
    // 4096. Matching the image's size rules out negative or huge dimensions before the sums below.
    if (header < 40 || header > 4096 || qFromLittleEndian<quint16>(bitmap.data() + 14) != 24 ||
        image.size() != QSize(int(width), int(height))) {
        return image;
    }
    // Rows of mask and colours are padded to four bytes. For 32 x 32 pixels they take 4 and 96
    // bytes, so after a 40-byte header the mask starts at 40 + 96 x 32 = 3112 and ends at 3240.
    const qint64 maskStride = (width + 31) / 32 * 4;
    const qint64 maskAt = header + (width * 24 + 31) / 32 * 4 * height;
    if (maskAt + maskStride * height > bitmap.size()) {
        return image; // no mask: opaque
    }
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        // The mask is stored bottom row first, so image row 0 reads its last row.
        const auto* mask =
            reinterpret_cast<const uchar*>(bitmap.data()) + maskAt + maskStride * (height - 1 - y);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel is the highest bit, and a set bit means transparent. Pixel 10 is
            // tested with 0x20 in byte 1.
            if (mask[x / 8] & (0x80 >> (x % 8))) {
                row[x] = 0;
            }
        }
    }
    return image;
}

QByteArray iconEntryProfile(QByteArrayView file, int entry) {
    const QByteArrayView bitmap = entryBitmap(file, entry);
    // Only a header of 124 bytes or more has the profile's offset and size, at 112 and 116. The
    // offset counts from the start of the header.
    if (bitmap.size() < 124 || le32(bitmap, 0) < 124 || le32(bitmap, 56) != kEmbedded) {
        return {};
    }
    const quint32 at = le32(bitmap, 112);
    const quint32 size = le32(bitmap, 116);
    if (at > bitmap.size() || size > bitmap.size() - at) {
        return {};
    }
    return bitmap.sliced(at, size).toByteArray();
}

// Gives an empty array when no header needed shortening. The file must hold at least the 6-byte
// head, which is read here without a check.
QByteArray withPlainBitmapHeaders(QByteArrayView file) {
    constexpr quint32 kPlain = 40;
    constexpr quint32 kBitFields = 3;
    const int count = int(std::min<qsizetype>(qFromLittleEndian<quint16>(file.data() + 4),
                                              (file.size() - kDirectoryHead) / kEntryBytes));
    QByteArray directory = file.first(kDirectoryHead).toByteArray();
    QByteArray data;
    bool changed = false;
    const qsizetype dataAt = kDirectoryHead + qsizetype(count) * kEntryBytes;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = kDirectoryHead + qsizetype(i) * kEntryBytes;
        const quint32 offset = le32(file, entry + 12);
        const quint32 size = le32(file, entry + 8);
        QByteArray picture =
            offset < file.size()
                ? file.sliced(offset, std::min<qsizetype>(size, file.size() - offset)).toByteArray()
                : QByteArray();
        // Pictures under 56 bytes get 0 and are copied as they are, as is one whose first four
        // bytes exceed its own size, such as a PNG.
        const quint32 header = picture.size() >= 56 ? le32(picture, 0) : 0;
        if (header > kPlain && header <= quint32(picture.size())) {
            // An embedded profile goes (iconEntryProfile reads it from the file itself), lest
            // it be taken for the mask; the masks of BI_BITFIELDS come after a plain header.
            if (header >= 124 && le32(picture, 56) == kEmbedded && le32(picture, 112) >= header) {
                picture.truncate(qsizetype(std::min<quint32>(le32(picture, 112), picture.size())));
            }
            const bool masks = le32(picture, 16) == kBitFields;
            // A 124-byte header with masks shrinks to 40 + 12 bytes, so the picture becomes 72
            // bytes shorter and the pixels follow at once.
            picture = picture.first(kPlain) + (masks ? picture.mid(kPlain, 12) : QByteArray()) +
                      picture.mid(header);
            picture[0] = char(kPlain);
            picture[1] = picture[2] = picture[3] = '\0';
            changed = true;
        }
        // The first eight bytes of the entry are kept; size and offset are written anew, since one
        // shortened picture moves all those after it.
        QByteArray fields = file.sliced(entry, 8).toByteArray();
        char value[4];
        qToLittleEndian(quint32(picture.size()), value);
        fields.append(value, 4);
        // Must be taken before the picture is appended. With two entries the data starts at 38, so
        // after a first picture of 1000 bytes the second lies at 1038.
        qToLittleEndian(quint32(dataAt + data.size()), value);
        fields.append(value, 4);
        directory += fields;
        data += picture;
    }
    return changed ? directory + data : QByteArray();
}

} // namespace pelomir
