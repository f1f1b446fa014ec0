/*
 * Splits an animated PNG into chunks and plays its frames onto one canvas. parse gathers each
 * frame's control values and compressed data, along with the chunks all frames need.
 * decodePngAnimation checks the budget, then for each frame has decodeFrame build and decode a
 * small PNG, paints it, hands the canvas to an AnimationSink and only then disposes of the frame.
 * The canvas carries over from frame to frame, so they must be handled in file order.
 * isAnimatedPng is a separate, cheap test on a stream.
 */
#include "platform/imaging/ApngAnimation.h"

#include "platform/imaging/PictureDecoder.h"

#include <QPainter>
#include <QRect>
#include <QtEndian>
#include <array>
#include <cstring>

namespace pelomir {

namespace {

using Status = DecodedPicture::Status;

constexpr qint64 kSignature = 8;
// The sequence number, four 32-bit values for size and place, two 16-bit ones for the delay, and a
// byte each for disposal and blending.
constexpr int kFrameControl = 26;

// The data is a view into the file's bytes, which must outlive the chunk.
struct Chunk {
    QByteArray type;
    QByteArrayView data;
};

// Does no bounds check: callers first make sure that four bytes lie at this offset.
quint32 be32(QByteArrayView data, qsizetype at) {
    return qFromBigEndian<quint32>(data.data() + at);
}

// The CRC-32 that PNG uses, taken a byte at a time through a table built on the first call.
quint32 crcOf(QByteArrayView bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    }
    return crc ^ 0xffffffffu;
}

void appendChunk(QByteArray& out, const char* type, QByteArrayView data) {
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    // The checksum covers the type and the data but not the length, so it starts here.
    const qsizetype from = out.size();
    out.append(type, 4);
    out.append(data);
    char crc[4];
    qToBigEndian<quint32>(crcOf(QByteArrayView(out).sliced(from)), crc);
    out.append(crc, 4);
}

// The file's chunks in order; false when one runs past the end.
bool chunksOf(const QByteArray& bytes, std::vector<Chunk>& chunks) {
    qsizetype at = kSignature;
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
    while (at + 12 <= bytes.size()) {
        const quint32 length = be32(bytes, at);
        if (length > quint32(bytes.size() - at - 12)) {
            return false;
        }
        chunks.push_back({bytes.mid(at + 4, 4), QByteArrayView(bytes).sliced(at + 8, length)});
        at += 12 + qsizetype(length);
        if (chunks.back().type == "IEND") {
            return true;
        }
    }
    // No IEND was reached. The chunks found so far stay in the list, and parse still looks at them
    // to tell whether the file is an animation.
    return false;
}

struct Frame {
    QRect rect;
    int delay = 0;
    int dispose = 0; // 1: back to transparent, 2: back to what was there before
    // True blends the frame over the canvas; false replaces the canvas there, transparency
    // included.
    bool over = false;
    QByteArray data; // the frame's compressed pixels
};

bool readControl(QByteArrayView data, Frame& frame) {
    if (data.size() < kFrameControl) {
        return false;
    }
    frame.rect =
        QRect(int(be32(data, 12)), int(be32(data, 16)), int(be32(data, 4)), int(be32(data, 8)));
    const int numerator = qFromBigEndian<quint16>(data.data() + 20);
    const int denominator = qFromBigEndian<quint16>(data.data() + 22);
    // A denominator of 0 counts as 100, so 3/0 gives 30 milliseconds. The largest numerator times
    // 1000 is 65535000, which fits an int.
    frame.delay = numerator * 1000 / (denominator == 0 ? 100 : denominator);
    frame.dispose = quint8(data[24]);
    frame.over = quint8(data[25]) == 1;
    // Tested on the unsigned values, since a large one may have turned negative in the rectangle.
    // The caller must drop the frame when this is false.
    return be32(data, 4) > 0 && be32(data, 8) > 0 && be32(data, 4) <= 65535 &&
           be32(data, 8) <= 65535 && be32(data, 12) <= 65535 && be32(data, 16) <= 65535;
}

// The animated flag matters even when parse fails: it decides between refusing the file and
// reporting that it is no animation.
struct Parsed {
    QByteArray header; // IHDR's data
    QByteArray shared; // the chunks every frame's PNG carries: palette, colour
    std::vector<Frame> frames;
    int plays = 0;
    bool animated = false;
};

Status parse(const QByteArray& bytes, Parsed& parsed) {
    std::vector<Chunk> chunks;
    const bool whole = chunksOf(bytes, chunks);
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().data.size() < 13) {
        return Status::Damaged;
    }
    parsed.header = chunks.front().data.toByteArray();
    bool seenData = false;
    for (const Chunk& chunk : chunks) {
        // An acTL after the pixels is ignored, as in isAnimatedPng. The play count is capped so
        // that it fits an int.
        if (chunk.type == "acTL" && !seenData && chunk.data.size() >= 8) {
            parsed.animated = true;
            parsed.plays = int(std::min<quint32>(be32(chunk.data, 4), 1 << 30));
        } else if (chunk.type == "fcTL") {
            if (parsed.frames.size() >= size_t(AnimationFrames::kMaxFrames)) {
                return Status::TooManyFrames; // before holding more of them
            }
            parsed.frames.emplace_back();
            if (!readControl(chunk.data, parsed.frames.back())) {
                return Status::Damaged;
            }
        } else if (chunk.type == "IDAT" || chunk.type == "fdAT") {
            const bool own = chunk.type == "fdAT";
            if (own && (parsed.frames.empty() || chunk.data.size() < 4)) {
                return Status::Damaged;
            }
            seenData = true;
            // the default image is the first frame when an fcTL comes before it
            if (!parsed.frames.empty() && (own || parsed.frames.size() == 1)) {
                // A frame's data may be spread over several chunks, which are joined here in file
                // order. An fdAT starts with a four-byte sequence number that is not part of the
                // pixels. IDAT data with no fcTL before it belongs to no frame and is dropped.
                parsed.frames.back().data.append(own ? chunk.data.sliced(4) : chunk.data);
            }
        } else if (!seenData && chunk.type != "IHDR" && chunk.type != "acTL" &&
                   chunk.type != "eXIf") {
            appendChunk(parsed.shared, chunk.type.constData(), chunk.data);
        }
    }
    // A cut-off file is damaged only if it is an animation; otherwise the caller reports it as
    // none.
    return whole || !parsed.animated ? Status::Ok : Status::Damaged;
}

// The frame's pixels as a PNG of their own.
QImage decodeFrame(const Parsed& parsed, const Frame& frame) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Only width and height change, the first eight bytes. Bit depth, colour type and the rest
    // must stay the file's own, or the frame's data would be misread.
    QByteArray header = parsed.header;
    qToBigEndian<quint32>(quint32(frame.rect.width()), header.data());
    qToBigEndian<quint32>(quint32(frame.rect.height()), header.data() + 4);
    appendChunk(png, "IHDR", header);
    png.append(parsed.shared);
    appendChunk(png, "IDAT", frame.data);
    appendChunk(png, "IEND", {});
    // The frame's own size is given as the box, and a picture of another size is rejected because
    // it would not fill the frame's rectangle.
    const DecodedPicture decoded = PictureDecoder::decode(png, frame.rect.size(), DisplayMode::Fit);
    return decoded.ok() && decoded.image.size() == frame.rect.size() ? decoded.image : QImage();
}

} // namespace

bool isAnimatedPng(PictureStream& stream) {
    qint64 at = kSignature;
    char head[8];
    while (stream.seek(at) && stream.read(head, 8) == 8) {
        const QByteArrayView type(head + 4, 4);
        if (type == "acTL") {
            return true;
        }
        if (type == "IDAT" || type == "IEND") {
            return false;
        }
        // Skips to the next chunk without reading the data: a 13-byte IHDR at 8 leads to 8 + 12 +
        // 13 = 33. Each step is at least 12, so the loop ends at the latest when a read comes up
        // short.
        at += 12 + qint64(qFromBigEndian<quint32>(head));
    }
    return false;
}

DecodedAnimation decodePngAnimation(const QByteArray& bytes) {
    Parsed parsed;
    if (const Status parsedAs = parse(bytes, parsed); parsedAs != Status::Ok) {
        // a PNG that is no animation is the still decoder's to judge
        return parsed.animated ? DecodedAnimation::refused(parsedAs) : DecodedAnimation{};
    }
    if (!parsed.animated || parsed.frames.size() < 2) {
        return {};
    }
    // Capped so that neither side turns negative as an int. A capped side does not pass the
    // budget: 1 << 30 by 1 over two frames is already 2147483648 pixels of work, above
    // kMaxCanvasWork.
    const QSize canvas(int(std::min<quint32>(be32(parsed.header, 0), 1 << 30)),
                       int(std::min<quint32>(be32(parsed.header, 4), 1 << 30)));
    const Status budget = checkAnimationBudget(canvas, qint64(parsed.frames.size()));
    if (budget != Status::Ok) {
        return DecodedAnimation::refused(budget);
    }
    QImage shown(canvas, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    AnimationSink sink(canvas, parsed.plays);
    for (size_t i = 0; i < parsed.frames.size(); ++i) {
        const Frame& frame = parsed.frames[i];
        // A frame that reaches outside the canvas or has no data is not decoded, and the null
        // image refuses the whole file.
        const QImage pixels = shown.rect().contains(frame.rect) && !frame.data.isEmpty()
                                  ? decodeFrame(parsed, frame)
                                  : QImage();
        if (pixels.isNull()) {
            return DecodedAnimation::refused(Status::Damaged);
        }
        // the first frame's "previous" is the empty canvas
        const int dispose = i == 0 && frame.dispose == 2 ? 1 : frame.dispose;
        // Must be taken before painting, as it is what disposal 2 puts back. Other frames skip the
        // cost of the copy.
        const QImage before = dispose == 2 ? shown.copy() : QImage();
        QPainter painter(&shown);
        painter.setCompositionMode(frame.over ? QPainter::CompositionMode_SourceOver
                                              : QPainter::CompositionMode_Source);
        painter.drawImage(frame.rect.topLeft(), pixels);
        painter.end();
        // The sink gets the canvas with the frame still on it; disposal only prepares the canvas
        // for the next frame.
        sink.add(shown, frame.delay);
        if (dispose == 1) {
            painter.begin(&shown);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            // Source mode is needed here, since painting transparent over the old pixels would
            // leave them as they were. Just the frame's rectangle is cleared.
            painter.fillRect(frame.rect, Qt::transparent);
        } else if (dispose == 2) {
            shown = before;
        }
    }
    return sink.finish();
}

} // namespace pelomir
