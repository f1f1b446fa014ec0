/*
 * Builds small animated GIF, APNG and WebP files in memory from lists of frames. GIF and APNG are
 * put together block by block, which gives the caller control over offsets, delays and disposal,
 * while WebP goes through libwebp's animation encoder. For APNG, each frame is first encoded as a
 * PNG of its own, and its compressed data is lifted out and wrapped in animation chunks. GIF
 * stores its numbers low byte first and PNG high byte first, hence the two sets of helpers.
 */
#include "support/AnimatedPictures.h"

#include "support/TestPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <webp/encode.h>
#include <webp/mux.h>

namespace pelomir::test {

namespace {

void le16(QByteArray& out, int v) {
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

QByteArray be32(quint32 v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray be16(int v) {
    return QByteArray(1, char((v >> 8) & 0xff)) + QByteArray(1, char(v & 0xff));
}

// The chunks of a PNG Qt wrote, by type, concatenated.
QByteArray chunkData(const QByteArray& png, const char* type) {
    // The walk starts after the 8-byte signature. Each chunk takes 12 bytes besides its data:
    // length, type and checksum. Joining matters for IDAT, which a writer may split over several
    // chunks.
    QByteArray out;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type) {
            out += png.mid(at + 8, length);
        }
        at += 12 + length;
    }
    return out;
}

} // namespace

QByteArray makeAnimatedGif(QSize screen, const std::vector<QRgb>& palette,
                           const std::vector<GifFrameSpec>& frames, int loops) {
    QByteArray out("GIF89a");
    le16(out, screen.width());
    le16(out, screen.height());
    // The flags announce a global table of 256 colours, so the loop below must write all 256,
    // filling up a shorter palette with black.
    out.append(char(0xf7)).append('\0').append('\0');
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    // A count of 0 means repeat without end; a negative one leaves the whole block out.
    if (loops >= 0) {
        out.append("!\xff\x0bNETSCAPE2.0\x03\x01", 16);
        le16(out, loops);
        out.append('\0');
    }
    for (const GifFrameSpec& f : frames) {
        out.append("!\xf9\x04", 3);
        // Disposal sits above the two lowest bits and the lowest one says that a transparent index
        // follows: disposal 2 with transparency gives 9.
        out.append(char((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)));
        le16(out, f.delayCs);
        out.append(char(f.transparent >= 0 ? f.transparent : 0)).append('\0');
        out.append(',');
        le16(out, f.rect.x());
        le16(out, f.rect.y());
        le16(out, f.rect.width());
        le16(out, f.rect.height());
        // No colour table of the frame's own, so its indices refer to the global palette.
        out.append('\0');
        std::vector<uchar> indices(size_t(f.rect.width() * f.rect.height()), uchar(f.index));
        for (const QPoint hole : f.holes) {
            // Pixels run row by row: hole (3, 1) in a frame 10 wide is element 13. Holes must lie
            // inside the frame and need a transparent index.
            indices[size_t(hole.y() * f.rect.width() + hole.x())] = uchar(f.transparent);
        }
        out.append(gifLiterals(indices));
    }
    return out.append(';');
}

QByteArray makeApng(QSize canvas, const std::vector<PngFrameSpec>& frames, int plays,
                    bool defaultIsFirst) {
    // One IHDR describes all the frames, so each is converted to the same pixel format before
    // encoding.
    const auto ownPng = [](const QImage& pixels) {
        return encoded(pixels.convertToFormat(QImage::Format_ARGB32), "PNG");
    };
    // At least one frame is required. The first frame's header supplies depth and colour type; its
    // size is replaced by the canvas's, since the frame may be smaller.
    QByteArray header = chunkData(ownPng(frames.front().pixels), "IHDR");
    qToBigEndian(quint32(canvas.width()), header.data());
    qToBigEndian(quint32(canvas.height()), header.data() + 4);
    QByteArray out = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
                     pngChunk("acTL", be32(quint32(frames.size())) + be32(quint32(plays)));
    // fcTL and fdAT chunks share one running number. Two frames with the default image first give
    // fcTL 0, IDAT, fcTL 1, fdAT 2.
    quint32 sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const PngFrameSpec& f = frames[i];
        const QByteArray control = be32(sequence++) + be32(quint32(f.pixels.width())) +
                                   be32(quint32(f.pixels.height())) + be32(quint32(f.at.x())) +
                                   be32(quint32(f.at.y())) + be16(f.delayNumerator) +
                                   be16(f.delayDenominator) + QByteArray(1, char(f.dispose)) +
                                   QByteArray(1, char(f.over ? 1 : 0));
        const QByteArray data = chunkData(ownPng(f.pixels), "IDAT");
        // An IDAT with no fcTL before it is not part of the animation, so acTL does not count it.
        // Otherwise the first frame is the IDAT itself and must be as large as the canvas.
        if (i == 0 && !defaultIsFirst) {
            out +=
                pngChunk("IDAT", chunkData(ownPng(QImage(canvas, QImage::Format_ARGB32)), "IDAT"));
        }
        out += pngChunk("fcTL", control);
        out += i == 0 && defaultIsFirst ? pngChunk("IDAT", data)
                                        : pngChunk("fdAT", be32(sequence++) + data);
    }
    return out + pngChunk("IEND", {});
}

// All frames must have the size of the first, and each needs a delay.
QByteArray makeAnimatedWebp(const std::vector<QImage>& frames, const std::vector<int>& delaysMs,
                            int loops) {
    const QSize size = frames.front().size();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    options.anim_params.loop_count = loops;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const QImage argb = frames[i].convertToFormat(QImage::Format_ARGB32);
        WebPPicture picture;
        WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = size.width();
        picture.height = size.height();
        // ARGB32 lies in memory as B, G, R, A on a little-endian machine.
        WebPPictureImportBGRA(&picture, argb.constBits(), int(argb.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += delaysMs[i];
    }
    // Timestamps are start times, so this closing call gives the last frame its length: delays of
    // 100 and 200 ms add frames at 0 and 100 and close at 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    // The bytes are copied before the encoder's buffer is released.
    const QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

} // namespace pelomir::test
