/*
 * Encodes pictures as WebP, either an animation built frame by frame or a single still. For an
 * animation, add() places each frame at the running time in m_time, and finish() closes the last
 * frame and assembles the file. A failure during setup or in add() is remembered, so later calls
 * give up at once. Both paths first undo the premultiplication, as WebP stores straight alpha.
 */
#include "platform/imaging/WebpAnimationWriter.h"

#include <webp/encode.h>
#include <webp/mux.h>

namespace pelomir {

WebpAnimationWriter::WebpAnimationWriter(QSize size, int plays, bool lossless)
    : m_size(size), m_lossless(lossless) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        m_failed = true;
        return;
    }
    options.anim_params.loop_count = plays;
    options.allow_mixed = 0;
    m_encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    m_failed = m_encoder == nullptr;
}

WebpAnimationWriter::~WebpAnimationWriter() {
    if (m_encoder) {
        WebPAnimEncoderDelete(m_encoder);
    }
}

bool WebpAnimationWriter::add(const QImage& frame, int delay) {
    if (m_failed) {
        return false;
    }
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        m_failed = true;
        return false;
    }
    config.lossless = m_lossless ? 1 : 0;
    // In lossless mode quality sets the compression effort, not the fidelity.
    config.quality = m_lossless ? 75 : kQuality;
    config.exact = 0;
    const QImage straight = frame.convertToFormat(QImage::Format_ARGB32);
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Without this the import would convert the pixels to YUV, which loses colour detail even in
    // lossless mode.
    picture.use_argb = 1;
    picture.width = m_size.width();
    picture.height = m_size.height();
    // QImage's ARGB32 lies in memory as B, G, R, A
    const bool imported =
        WebPPictureImportBGRA(&picture, straight.constBits(), int(straight.bytesPerLine()));
    // m_time is the frame's start and moves on only afterwards: delays of 100 and 150 start frames
    // at 0 and 100, and the end lies at 250.
    m_failed = !imported || !WebPAnimEncoderAdd(m_encoder, &picture, m_time, &config);
    WebPPictureFree(&picture);
    m_time += delay;
    return !m_failed;
}

QByteArray WebpAnimationWriter::finish() {
    // The null frame marks the end time, which gives the last frame its duration.
    if (m_failed || !WebPAnimEncoderAdd(m_encoder, nullptr, m_time, nullptr)) {
        return {};
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(m_encoder, &data)) {
        return {};
    }
    // Copies the bytes, because the next call frees libwebp's buffer.
    QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return out;
}

QByteArray encodeWebp(const QImage& image) {
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    uint8_t* data = nullptr;
    const size_t size =
        WebPEncodeBGRA(straight.constBits(), straight.width(), straight.height(),
                       int(straight.bytesPerLine()), WebpAnimationWriter::kQuality, &data);
    const QByteArray out(reinterpret_cast<const char*>(data), qsizetype(size));
    WebPFree(data);
    return out;
}

} // namespace pelomir
