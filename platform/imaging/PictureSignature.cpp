#include "platform/imaging/PictureSignature.h"

#include <QtEndian>

namespace pelomir {

namespace {

bool startsWith(QByteArrayView head, QByteArrayView magic) {
    return head.size() >= magic.size() && head.first(magic.size()) == magic;
}

quint16 le16(QByteArrayView head, int at) {
    return qFromLittleEndian<quint16>(head.data() + at);
}

// A bitmap's file header is followed by an info header of one of the known sizes.
bool bitmapHeader(QByteArrayView head) {
    if (head.size() < 18) {
        return false;
    }
    const quint32 size = qFromLittleEndian<quint32>(head.data() + 14);
    for (const quint32 known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (size == known) {
            return true;
        }
    }
    return false;
}

// Icons and cursors carry no magic: a zero word, the type (1 icon, 2 cursor),
// a count of images and entries of 16 bytes whose fourth byte is zero.
PictureFormat iconFormat(QByteArrayView head) {
    if (head.size() < PictureSignature::kHeadBytes || le16(head, 0) != 0 || le16(head, 4) == 0 ||
        head[9] != 0) {
        return PictureFormat::None;
    }
    switch (le16(head, 2)) {
    case 1:
        return PictureFormat::Ico;
    case 2:
        return PictureFormat::Cur;
    default:
        return PictureFormat::None;
    }
}

} // namespace

PictureFormat PictureSignature::of(QByteArrayView head) {
    using namespace Qt::Literals::StringLiterals;
    if (startsWith(head, "\x89PNG\r\n\x1a\n"_ba)) {
        return PictureFormat::Png;
    }
    if (startsWith(head, "\xff\xd8\xff"_ba)) {
        return PictureFormat::Jpeg;
    }
    if (startsWith(head, "GIF87a"_ba) || startsWith(head, "GIF89a"_ba)) {
        return PictureFormat::Gif;
    }
    if (startsWith(head, "BM"_ba) && bitmapHeader(head)) {
        return PictureFormat::Bmp;
    }
    // Classic TIFF and BigTIFF, in either byte order.
    if (startsWith(head, "II*\0"_ba) || startsWith(head, "MM\0*"_ba) ||
        startsWith(head, "II+\0"_ba) || startsWith(head, "MM\0+"_ba)) {
        return PictureFormat::Tiff;
    }
    if (startsWith(head, "RIFF"_ba) && head.size() >= 12 && head.sliced(8, 4) == "WEBP"_ba) {
        return PictureFormat::WebP;
    }
    return iconFormat(head);
}

} // namespace pelomir
