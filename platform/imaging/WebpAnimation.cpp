/*
 * Decodes an animated WebP into an AnimationSink, handing over the full canvas for each frame. A
 * survey of the file's chunks comes first, so that oversized files and those with fewer than two
 * frames are turned away before the decoder allocates anything. The decoder's own figures then
 * pass the same budget check before the frame loop starts.
 */
#include "platform/imaging/WebpAnimation.h"

#include "platform/imaging/QtPictureReader.h"

#include <cstring>
#include <memory>
#include <webp/demux.h>

namespace pelomir {

using Status = DecodedPicture::Status;

namespace {

struct DecoderFree {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The canvas and the frames as the file's chunks give them, before anything is decoded: the
// decoder takes its whole canvas at once.
Status surveyed(const WebPData& data) {
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux) {
        return Status::Damaged;
    }
    const QSize canvas(int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH)),
                       int(WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT)));
    const qint64 frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demux);
    // Multiplied in 64 bits, since two large sides could overflow an int.
    if (qint64(canvas.width()) * canvas.height() > kQtMaxPixels) {
        return Status::TooLargeForFormat; // as a still WebP is
    }
    // Empty here means there is no animation to read; the caller turns it into an empty result,
    // not a refusal.
    return frames < 2 ? Status::Empty : checkAnimationBudget(canvas, frames);
}

} // namespace

DecodedAnimation decodeWebpAnimation(const QByteArray& bytes) {
    // Only borrows the bytes, which must therefore outlive the decoder.
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    if (const Status survey = surveyed(data); survey != Status::Ok) {
        return survey == Status::Empty ? DecodedAnimation{} : DecodedAnimation::refused(survey);
    }
    WebPAnimDecoderOptions options;
    // Initialisation fails when the libwebp found at run time has an incompatible ABI, hence
    // NotInstalled and not Damaged.
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return DecodedAnimation::refused(Status::NotInstalled);
    }
    options.color_mode = MODE_bgrA; // premultiplied, as QImage's ARGB32 lies in memory
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, DecoderFree> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
        return DecodedAnimation::refused(Status::Damaged);
    }
    if (info.frame_count < 2) {
        return {};
    }
    const QSize canvas(int(info.canvas_width), int(info.canvas_height));
    const Status budget = checkAnimationBudget(canvas, info.frame_count);
    if (budget != Status::Ok) {
        return DecodedAnimation::refused(budget);
    }
    AnimationSink sink(canvas, int(info.loop_count));
    QImage shown(canvas, QImage::Format_ARGB32_Premultiplied);
    int previous = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
        uint8_t* pixels = nullptr;
        int timestamp = 0; // when the frame ends
        if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp)) {
            return DecodedAnimation::refused(Status::Damaged);
        }
        for (int y = 0; y < canvas.height(); ++y) {
            // The pixels belong to the decoder and last only until its next call, so they are
            // copied. scanLine() detaches the image first if its data is still shared, which keeps
            // frames handed out earlier unchanged.
            std::memcpy(shown.scanLine(y), pixels + size_t(y) * size_t(canvas.width()) * 4,
                        size_t(canvas.width()) * 4);
        }
        // Timestamps are running end times: frames ending at 100 and 250 ms get delays of 100 and
        // 150.
        sink.add(shown, timestamp - previous);
        previous = timestamp;
    }
    return sink.finish();
}

} // namespace pelomir
