#include "platform/imaging/BmpReader.h"

#include "platform/imaging/BmpRle.h"
#include "platform/imaging/BoxRows.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

constexpr qint64 kFileHeader = 14;
constexpr int kCoreHeader = 12;    // OS/2 1.x: 16-bit sides, palette of 3-byte entries
constexpr int kInfoHeader = 40;    // Windows 3 and later
constexpr int kOs2Header = 64;     // OS/2 2.x, also cut to 16 bytes or more
constexpr int kMasksInHeader = 52; // V2 and later hold the masks themselves
constexpr int kV5Header = 124;
constexpr quint32 kEmbeddedProfile = 0x4d424544; // 'MBED'
constexpr qint64 kMaxProfileBytes = 4 * 1024 * 1024;
// The headers, masks and palette lie within this many bytes of the start.
constexpr qint64 kHeadBytes = kFileHeader + 4096 + 16 + 256 * 4;
// Plain rows are read this many bytes at a time.
constexpr qint64 kBandBytes = 1024 * 1024;

enum Compression { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// One channel of a pixel as its mask gives it, widened or narrowed to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0; // 0: the channel is absent

    // Returns false when the set bits have a gap. A mask of 0 is accepted and leaves the channel
    // absent. For 0x7c00 the shift is 10 and max is 31, and 31 & 32 is 0, so it passes; 0x5 gives
    // 5 & 6 = 4 and fails.
    static bool from(quint32 mask, Channel& channel) {
        channel = {};
        if (mask == 0) {
            return true;
        }
        channel.mask = mask;
        channel.shift = std::countr_zero(mask);
        channel.max = mask >> channel.shift;
        return (channel.max & (channel.max + 1)) == 0; // contiguous bits only
    }
    int value(quint32 pixel, int absent) const {
        if (max == 0) {
            return absent;
        }
        const quint64 v = (pixel & mask) >> shift;
        // Maps 0..max onto 0..255, rounded to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // product needs 64 bits because a mask may be up to 32 bits wide.
        return max == 255 ? int(v) : int((v * 255 + max / 2) / max);
    }
};

struct BmpInfo {
    QSize size;
    qint64 profileAt = 0; // an embedded colour profile, from the start of the file
    qint64 profileBytes = 0;
    bool topDown = false;
    int bitCount = 0;
    int compression = Rgb;
    std::array<Channel, 4> channels; // red, green, blue, alpha
    std::vector<QRgb> palette;
    qint64 pixelsAt = 0;
    qint64 stride = 0;
};

quint32 le32(const uchar* p) {
    return qFromLittleEndian<quint32>(p);
}
quint16 le16(const uchar* p) {
    return qFromLittleEndian<quint16>(p);
}

// Later shifts and row loops rely on this: once it has passed, convertRow's default case meets
// only 1, 2 or 4 bits.
bool validDepth(int bitCount, int compression) {
    switch (compression) {
    case Rgb:
        return bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
               bitCount == 24 || bitCount == 32;
    case Rle8:
        return bitCount == 8;
    case Rle4:
        return bitCount == 4;
    case BitFields:
    case AlphaBitFields:
        return bitCount == 16 || bitCount == 32;
    default:
        return false;
    }
}

// Masks are read from the header or from just after it; BI_RGB has fixed ones.
bool readMasks(const uchar* header, int headerSize, const uchar* end, BmpInfo& info) {
    std::array<quint32, 4> masks = {0, 0, 0, 0};
    if (info.compression == BitFields || info.compression == AlphaBitFields) {
        const int count = info.compression == AlphaBitFields ? 4 : 3;
        // A header of 52 bytes or more has its masks at offset 40, with alpha as a fourth from 56
        // bytes on, whichever of the two compressions is named. Behind a shorter header the
        // compression alone decides between 3 and 4.
        const bool inHeader = headerSize >= kMasksInHeader;
        const uchar* from = header + (inHeader ? 40 : headerSize);
        const int available = inHeader ? (headerSize >= 56 ? 4 : 3) : count;
        if (from + 4 * available > end) {
            return false;
        }
        for (int i = 0; i < available; ++i) {
            masks[size_t(i)] = le32(from + 4 * i);
        }
    } else if (info.bitCount == 16) {
        masks = {0x7c00, 0x03e0, 0x001f, 0};
    } else if (info.bitCount == 32) {
        masks = {0xff0000, 0xff00, 0xff, 0};
    }
    for (size_t i = 0; i < 4; ++i) {
        // 32 bits is tested first because shifting a 32-bit value by 32 is undefined. At 16 bits,
        // a mask that reaches above bit 15 is refused.
        const bool fits = info.bitCount == 32 || (masks[i] >> info.bitCount) == 0;
        if (!fits || !Channel::from(masks[i], info.channels[i])) {
            return false;
        }
    }
    return true;
}

// The palette's entries that lie before the pixels; indices past them are not colours.
void readPalette(const uchar* from, const uchar* end, int entrySize, quint32 used, BmpInfo& info) {
    if (info.bitCount > 8) {
        return;
    }
    // A count of 0 means a full palette, and one that is too large is cut to it: at 4 bits, both 0
    // and 300 give 16.
    const quint32 full = 1u << info.bitCount;
    const quint32 count = used == 0 || used > full ? full : used;
    for (quint32 i = 0; i < count && from + entrySize <= end; ++i, from += entrySize) {
        info.palette.push_back(qRgb(from[2], from[1], from[0]));
    }
}

Status parseSizes(const uchar* header, int headerSize, BmpInfo& info) {
    if (headerSize == kCoreHeader) {
        // These sides are unsigned and may be 0, which passes here and is refused later by
        // checkStreamedSize. The compression keeps its default, Rgb.
        info.size = QSize(le16(header + 4), le16(header + 6));
        info.bitCount = le16(header + 10);
        return Status::Ok;
    }
    const qint32 width = qint32(le32(header + 4));
    const qint32 height = qint32(le32(header + 8));
    info.bitCount = le16(header + 14);
    info.compression = headerSize >= 20 ? int(le32(header + 16)) : Rgb;
    const bool os2 = headerSize == kOs2Header || headerSize < kInfoHeader;
    if (os2 && info.compression > Rle4) {
        return Status::NotAPicture; // OS/2's Huffman and RLE24
    }
    if (width <= 0 || height == 0) {
        return Status::NotAPicture;
    }
    // The smallest qint32 has no positive counterpart, so it must be caught before the height is
    // negated below.
    if (height == std::numeric_limits<qint32>::min()) {
        return Status::TooLarge;
    }
    info.topDown = height < 0;
    info.size = QSize(width, height < 0 ? -height : height);
    return Status::Ok;
}

// head: the file's first bytes, up to kHeadBytes of them; fileBytes: the whole file's size.
Status parseBmp(const QByteArray& head, qint64 fileBytes, BmpInfo& info) {
    const auto* data = reinterpret_cast<const uchar*>(head.constData());
    const uchar* end = data + head.size();
    if (head.size() < kFileHeader + 16) {
        return Status::Damaged;
    }
    const quint32 headerSize = le32(data + kFileHeader);
    if (headerSize < kCoreHeader || (headerSize > kCoreHeader && headerSize < 16) ||
        headerSize > 4096) {
        return Status::NotAPicture;
    }
    const uchar* header = data + kFileHeader;
    if (header + headerSize > end) {
        return Status::Damaged;
    }
    if (const Status sized = parseSizes(header, int(headerSize), info); sized != Status::Ok) {
        return sized;
    }
    if (!validDepth(info.bitCount, info.compression)) {
        return Status::NotAPicture;
    }
    if (!readMasks(header, int(headerSize), end, info)) {
        return Status::Damaged;
    }
    const bool masksAfter = headerSize < kMasksInHeader &&
                            (info.compression == BitFields || info.compression == AlphaBitFields);
    const uchar* paletteAt =
        header + headerSize + (masksAfter ? (info.compression == AlphaBitFields ? 16 : 12) : 0);
    info.pixelsAt = le32(data + 10);
    if (info.pixelsAt < paletteAt - data || info.pixelsAt > fileBytes) {
        return Status::Damaged;
    }
    const quint32 used = headerSize >= 36 ? le32(header + 32) : 0;
    const uchar* paletteEnd = data + std::min<qint64>(info.pixelsAt, head.size());
    readPalette(paletteAt, paletteEnd, headerSize == kCoreHeader ? 3 : 4, used, info);
    if (info.bitCount <= 8 && info.palette.empty()) {
        return Status::Damaged; // indices into a palette that is not there
    }
    info.stride = (qint64(info.size.width()) * info.bitCount + 31) / 32 * 4;
    if (headerSize >= kV5Header && le32(header + 56) == kEmbeddedProfile) {
        info.profileAt = kFileHeader + qint64(le32(header + 112));
        info.profileBytes = le32(header + 116);
    }
    return Status::Ok;
}

// An embedded profile; one linked by file name is not looked for.
QByteArray profileOf(PictureStream& stream, const BmpInfo& info) {
    if (info.profileBytes <= 0 || info.profileBytes > kMaxProfileBytes ||
        !stream.seek(info.profileAt)) {
        return {};
    }
    QByteArray profile(qsizetype(info.profileBytes), '\0');
    if (stream.read(profile.data(), profile.size()) != profile.size()) {
        return {};
    }
    return profile;
}

// Whether the file holds every row; the last one may lack its padding.
bool holdsAllRows(const BmpInfo& info, qint64 fileBytes) {
    // Rounded up to whole bytes only: 5 pixels of 24 bits take 15, so two such rows need 16 + 15 =
    // 31 bytes from pixelsAt.
    const qint64 lastRow = (qint64(info.size.width()) * info.bitCount + 7) / 8;
    return info.pixelsAt + info.stride * (info.size.height() - 1) + lastRow <= fileBytes;
}

QRgb fromIndex(const BmpInfo& info, int index) {
    return index >= 0 && index < int(info.palette.size()) ? info.palette[size_t(index)] : 0;
}

// Without an alpha mask the pixel is opaque, while a missing colour mask counts as 0. BoxRows
// takes premultiplied colours, hence the conversion.
QRgb fromMasks(const BmpInfo& info, quint32 pixel) {
    const int alpha = info.channels[3].value(pixel, 255);
    return qPremultiply(qRgba(info.channels[0].value(pixel, 0), info.channels[1].value(pixel, 0),
                              info.channels[2].value(pixel, 0), alpha));
}

// Pixels below 8 bits, first pixel in the high bits; `colours` covers every index.
void unpackIndices(const uchar* from, int width, int bits, const QRgb* colours, QRgb* row) {
    const int perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int x = 0; x < width; ++from) {
        const int byte = *from;
        for (int i = 0; i < perByte && x < width; ++i, ++x) {
            // With 2 bits, the byte 0x1b is shifted by 6, 4, 2 and 0 and gives the indices 0, 1, 2
            // and 3. The test on x drops the unused low bits of a row's last byte.
            row[x] = colours[(byte >> (8 - bits * (i + 1))) & mask];
        }
    }
}

// colours: the colour of every index, or of every 16-bit pixel.
void convertRow(const BmpInfo& info, const QRgb* colours, const uchar* from, QRgb* row) {
    const int width = info.size.width();
    switch (info.bitCount) {
    case 32:
        for (int x = 0; x < width; ++x) {
            row[x] = fromMasks(info, le32(from + 4 * x));
        }
        break;
    case 24:
        for (int x = 0; x < width; ++x, from += 3) {
            row[x] = qRgb(from[2], from[1], from[0]);
        }
        break;
    case 16:
        for (int x = 0; x < width; ++x) {
            row[x] = colours[le16(from + 2 * x)];
        }
        break;
    case 8:
        for (int x = 0; x < width; ++x) {
            row[x] = colours[from[x]];
        }
        break;
    default:
        unpackIndices(from, width, info.bitCount, colours, row);
    }
}

// Every index a byte can hold, in its colour (transparent past the palette), or for 16 bits
// a pixel, the colour of every pixel value.
std::vector<QRgb> colourTable(const BmpInfo& info) {
    // At 16 bits the masks are applied 65536 times per picture rather than once for each pixel,
    // which leaves convertRow a plain lookup.
    std::vector<QRgb> colours(info.bitCount == 16 ? 65536 : 256);
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = info.bitCount == 16 ? fromMasks(info, quint32(i)) : fromIndex(info, int(i));
    }
    return colours;
}

// Rows in the order the file holds them, a band at a time: the box turns a picture stored
// bottom-up the right way round at the end.
DecodedPicture readPlain(PictureStream& stream, const BmpInfo& info, BoxRows& rows) {
    if (!holdsAllRows(info, stream.size()) || !stream.seek(info.pixelsAt)) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const int height = info.size.height();
    const std::vector<QRgb> colours = colourTable(info);
    std::vector<QRgb> row(size_t(info.size.width()));
    const int bandRows = int(std::clamp<qint64>(kBandBytes / info.stride, 1, height));
    QByteArray band(qsizetype(info.stride * bandRows), '\0');
    for (int top = 0; top < height; top += bandRows) {
        const int count = std::min(bandRows, height - top);
        const qint64 want = info.stride * count;
        const qint64 got = stream.read(band.data(), want);
        // The last row may lack its padding.
        if (got < want - info.stride + (qint64(info.size.width()) * info.bitCount + 7) / 8) {
            return DecodedPicture::refused(Status::Damaged);
        }
        const auto* pixels = reinterpret_cast<const uchar*>(band.constData());
        for (int y = 0; y < count; ++y) {
            if (rows.wantsNextRow()) {
                convertRow(info, colours.data(), pixels + info.stride * y, row.data());
            }
            rows.addRow(row.data());
        }
    }
    return rows.finish();
}

DecodedPicture readRle(const QByteArray& data, const BmpInfo& info, BoxRows& rows) {
    const auto* pixels = reinterpret_cast<const uchar*>(data.constData());
    const int height = info.size.height();
    const BmpRle rle(pixels, data.size(), info.size.width(), height, info.compression == Rle4);
    if (!rle.complete() || !rle.drawsAnything()) {
        return DecodedPicture::refused(Status::Damaged);
    }
    const std::vector<QRgb> colours = colourTable(info);
    std::vector<QRgb> row(size_t(info.size.width()));
    for (int y = 0; y < height; ++y) {
        if (rows.wantsNextRow()) {
            rle.decodeRow(info.topDown ? y : height - 1 - y, colours.data(), row.data());
        }
        rows.addRow(row.data());
    }
    return rows.finish();
}

// The compressed pixels, held whole: RLE rows may jump about the picture.
DecodedPicture readRle(PictureStream& stream, const BmpInfo& info, const QByteArray& profile,
                       QSize boxPixels, DisplayMode mode) {
    if (stream.size() - info.pixelsAt > limits::kMaxHeldBytes || !stream.seek(info.pixelsAt)) {
        return DecodedPicture::refused(Status::TooLargeToHold);
    }
    QByteArray data(qsizetype(stream.size() - info.pixelsAt), '\0');
    data.truncate(qsizetype(stream.read(data.data(), data.size())));
    BoxRows rows(info.size, QImageIOHandler::TransformationNone, boxPixels, mode);
    rows.setProfile(profile);
    return readRle(data, info, rows);
}

QByteArray readHead(PictureStream& stream) {
    QByteArray head(qsizetype(kHeadBytes), '\0');
    stream.seek(0);
    head.truncate(qsizetype(stream.read(head.data(), head.size())));
    return head;
}

} // namespace

DecodedPicture decodeBmp(PictureStream& stream, QSize boxPixels, DisplayMode mode) {
    BmpInfo info;
    if (const Status parsed = parseBmp(readHead(stream), stream.size(), info);
        parsed != Status::Ok) {
        return DecodedPicture::refused(parsed);
    }
    if (const Status sized = checkStreamedSize(info.size, stream.size()); sized != Status::Ok) {
        return DecodedPicture::refused(sized);
    }
    const QByteArray profile = profileOf(stream, info);
    if (info.compression == Rle8 || info.compression == Rle4) {
        return readRle(stream, info, profile, boxPixels, mode);
    }
    BoxRows rows(info.size,
                 info.topDown ? QImageIOHandler::TransformationNone
                              : QImageIOHandler::TransformationFlip,
                 boxPixels, mode);
    rows.setProfile(profile);
    return readPlain(stream, info, rows);
}

DecodedPicture decodeBmp(const QByteArray& bytes, QSize boxPixels, DisplayMode mode) {
    PictureStream stream(bytes);
    return decodeBmp(stream, boxPixels, mode);
}

} // namespace pelomir
