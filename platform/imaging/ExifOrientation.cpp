/*
 * Looks up the orientation tag in the first directory of EXIF data and translates it into Qt's
 * transformations. A WebP file is walked chunk by chunk to its EXIF chunk, whose data gets the
 * "Exif" prefix if it lacks one, so that a single parser serves all callers. Data that is
 * malformed or cut short before the tag yields no transformation rather than an error.
 */
#include "platform/imaging/ExifOrientation.h"

#include <algorithm>

namespace pelomir {

namespace {

using T = QImageIOHandler::Transformation;

constexpr int kOrientationTag = 0x0112;
constexpr int kShort = 3;
constexpr int kTiffStart = 6; // after "Exif\0\0"

// Reads numbers in either byte order. It keeps a reference, so the array must outlive it, and
// get() checks no bounds: call has() first unless the size is already known.
class TiffData {
public:
    TiffData(const QByteArray& bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}
    bool has(qint64 at, qint64 count) const {
        return at >= 0 && count >= 0 && at + count <= m_bytes.size();
    }
    quint32 get(qint64 at, int count) const {
        quint32 v = 0;
        for (int i = 0; i < count; ++i) {
            // The most significant byte is taken first: 0x0112 is stored as 01 12 in big-endian
            // data and as 12 01 in little-endian data, which is read from its end.
            const auto byte = quint32(uchar(m_bytes[at + (m_big ? i : count - 1 - i)]));
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    const QByteArray& m_bytes;
    bool m_big;
};

QImageIOHandler::Transformations fromExif(quint32 orientation) {
    switch (orientation) {
    case 2:
        return T::TransformationMirror;
    case 3:
        return T::TransformationRotate180;
    case 4:
        return T::TransformationFlip;
    case 5:
        return T::TransformationFlipAndRotate90;
    case 6:
        return T::TransformationRotate90;
    case 7:
        return T::TransformationMirrorAndRotate90;
    case 8:
        return T::TransformationRotate270;
    default:
        return T::TransformationNone;
    }
}

} // namespace

QImageIOHandler::Transformations exifOrientation(const QByteArray& app1) {
    if (!app1.startsWith(QByteArray("Exif\0\0", 6)) || app1.size() < kTiffStart + 8) {
        return T::TransformationNone;
    }
    const QByteArray order = app1.mid(kTiffStart, 2);
    if (order != "II" && order != "MM") {
        return T::TransformationNone;
    }
    const TiffData tiff(app1, order == "MM");
    // The offset counts from the TIFF header, not from the block's start: 8 means byte 14 here.
    // The sum is made in 64 bits so that a huge offset cannot wrap round before has() sees it.
    const qint64 ifd = kTiffStart + qint64(tiff.get(kTiffStart + 4, 4));
    if (!tiff.has(ifd, 2)) {
        return T::TransformationNone;
    }
    const int entries = int(tiff.get(ifd, 2));
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (!tiff.has(entry, 12)) {
            break;
        }
        // An entry holds its tag at 0, type at 2, count at 4 and value at 8. A single short sits
        // in the first two value bytes in either byte order.
        if (int(tiff.get(entry, 2)) == kOrientationTag && int(tiff.get(entry + 2, 2)) == kShort) {
            return fromExif(tiff.get(entry + 8, 2));
        }
    }
    return T::TransformationNone;
}

QImageIOHandler::Transformations exifDataOrientation(const QByteArray& data) {
    const QByteArray prefix("Exif\0\0", kTiffStart);
    return exifOrientation(data.startsWith(prefix) ? data : prefix + data);
}

QImageIOHandler::Transformations webpOrientation(QByteArrayView file) {
    constexpr qint64 kHeader = 12; // "RIFF", size, "WEBP"
    if (file.size() < kHeader || !file.startsWith("RIFF") || file.sliced(8, 4) != "WEBP") {
        return T::TransformationNone;
    }
    for (qint64 at = kHeader; at + 8 <= file.size();) {
        const auto* p = reinterpret_cast<const uchar*>(file.data() + at + 4);
        const qint64 size =
            qint64(p[0]) | qint64(p[1]) << 8 | qint64(p[2]) << 16 | qint64(p[3]) << 24;
        if (file.sliced(at, 4) == "EXIF") {
            // A chunk that claims more than the file holds is passed on as far as it goes.
            const qint64 length = std::min(size, file.size() - at - 8);
            return exifDataOrientation(file.sliced(at + 8, length).toByteArray());
        }
        // Chunks are padded to an even length: a size of 5 moves on by 14. As size is never
        // negative, each step is at least 8 and the loop ends.
        at += 8 + size + (size & 1);
    }
    return T::TransformationNone;
}

} // namespace pelomir
