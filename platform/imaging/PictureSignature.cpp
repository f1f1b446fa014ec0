#include "platform/imaging/PictureSignature.h"

#include <QtEndian>
#include <algorithm>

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
constexpr int kIconHeadBytes = 22;

PictureFormat iconFormat(QByteArrayView head) {
    if (head.size() < kIconHeadBytes || le16(head, 0) != 0 || le16(head, 4) == 0 || head[9] != 0) {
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

// A HEIF file opens with its type box: size, "ftyp", the major brand, a version and the
// compatible brands. A still picture or a sequence, coded as HEVC or AV1 (AVIF).
PictureFormat heifFormat(QByteArrayView head) {
    using namespace Qt::Literals::StringLiterals;
    if (head.size() < 16 || head.sliced(4, 4) != "ftyp"_ba) {
        return PictureFormat::None;
    }
    const qint64 boxSize = qFromBigEndian<quint32>(head.data());
    const qint64 end = std::min<qint64>(head.size(), boxSize);
    bool heif = false;
    bool avif = false;
    for (qint64 at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand = head.sliced(at, 4);
        avif = avif || brand == "avif"_ba || brand == "avis"_ba;
        for (const QByteArrayView known :
             {"heic"_ba, "heix"_ba, "heim"_ba, "heis"_ba, "mif1"_ba, "msf1"_ba}) {
            heif = heif || brand == known;
        }
    }
    return avif ? PictureFormat::Avif : heif ? PictureFormat::Heif : PictureFormat::None;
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
    // JPEG XL: a bare codestream, or the container's signature box.
    if (startsWith(head, "\xff\x0a"_ba) || startsWith(head, "\0\0\0\x0cJXL \r\n\x87\n"_ba)) {
        return PictureFormat::Jxl;
    }
    if (const PictureFormat heif = heifFormat(head); heif != PictureFormat::None) {
        return heif;
    }
    return iconFormat(head);
}

} // namespace pelomir
