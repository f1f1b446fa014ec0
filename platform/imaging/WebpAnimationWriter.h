#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

struct WebPAnimEncoder;

namespace pelomir {

// Writes an animated WebP a frame at a time through libwebp's animation encoder, which cuts
// each frame to what changed: lossy at quality 90 (its alpha kept exactly), or lossless.
class WebpAnimationWriter {
public:
    static constexpr float kQuality = 90;

    // plays: how many times the whole plays, 0 for ever.
    WebpAnimationWriter(QSize size, int plays, bool lossless = false);
    ~WebpAnimationWriter();
    WebpAnimationWriter(const WebpAnimationWriter&) = delete;
    WebpAnimationWriter& operator=(const WebpAnimationWriter&) = delete;

    // frame: premultiplied ARGB of the size; delay in milliseconds. False when it failed.
    bool add(const QImage& frame, int delay);
    // The file; empty when it could not be made.
    QByteArray finish();

private:
    WebPAnimEncoder* m_encoder = nullptr;
    QSize m_size;
    bool m_lossless;
    bool m_failed = false;
    int m_time = 0;
};

// A still picture (premultiplied ARGB) as a lossy WebP of WebpAnimationWriter::kQuality, its
// alpha kept; empty when it could not be made.
QByteArray encodeWebp(const QImage& image);

} // namespace pelomir
