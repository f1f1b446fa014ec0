/*
 * Draws an animated avatar frame by frame and codes the frames as a GIF or a WebP. The constructor
 * takes what the drawing needs out of the document, and run() builds a second document from it, so
 * the two share no picture objects. For each frame run() sets the avatar's frame and the stickers'
 * time, draws, reports progress and hands the image to the writer. A GIF goes through the frames
 * twice, as its palette must be known before the first one is coded.
 */
#include "features/AnimationExport.h"

#include "features/AvatarDocument.h"
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/WebpAnimationWriter.h"

namespace pelomir {

namespace {

// Copying the PictureRef alone would leave both documents with the same HeldPicture.
PictureRef ownCopy(const PictureRef& picture) {
    return picture ? std::make_shared<const HeldPicture>(*picture) : nullptr;
}

// Every kSampleStep-th pixel of every row kSampleStep apart, of each frame: what the GIF's
// palette is chosen from.
constexpr int kSampleStep = 4;

// The starting pixel shifts with the frame, so that 16 frames together touch each place of a 4 by
// 4 block: frame 0 starts at row 0, column 0, frame 5 at row 1, column 1, and frame 16 at 0, 0
// again. A 240 by 240 frame gives 60 * 60 = 3600 samples.
template <typename Draw>
std::vector<QRgb> samplesOf(const AnimationFrames& animation, const Draw& frameAt,
                            const std::atomic_bool& cancelled) {
    std::vector<QRgb> samples;
    qint64 time = 0;
    for (int i = 0; i < animation.count() && !cancelled; ++i) {
        // ARGB32 holds one QRgb for each pixel, which the cast of the scan line below relies on.
        const QImage frame = frameAt(i, time).convertToFormat(QImage::Format_ARGB32);
        time += animation.delays[size_t(i)];
        for (int y = (i % kSampleStep); y < frame.height(); y += kSampleStep) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = (i / kSampleStep) % kSampleStep; x < frame.width(); x += kSampleStep) {
                samples.push_back(line[x]);
            }
        }
    }
    return samples;
}

} // namespace

AnimationExport::AnimationExport(const AvatarDocument& document, int side, bool round,
                                 ExportFormat format)
    : m_box(document.boxSize()), m_iconBase(document.iconBaseSize()),
      m_avatar(ownCopy(document.picture(Layer::Avatar))),
      m_icon(ownCopy(document.picture(Layer::Icon))), m_framing(document.framing()),
      m_iconPlace(document.iconPlace()), m_stickers(document.stickers()), m_side(side),
      m_round(round), m_format(format) {
    // The copied stack still points to the document's pictures until each is replaced here.
    for (Sticker& sticker : m_stickers) {
        sticker.picture = ownCopy(sticker.picture);
    }
}

// Moving stickers over a still avatar do not count, because the avatar's frames are what an export
// steps through.
bool AnimationExport::moves(const AvatarDocument& document) {
    const PictureRef& avatar = document.picture(Layer::Avatar);
    return avatar && avatar->animated();
}

int AnimationExport::frames() const {
    return m_avatar ? m_avatar->animation().count() : 0;
}

QByteArray AnimationExport::run(const std::function<void(int, int)>& progress,
                                const std::atomic_bool& cancelled) const {
    if (!m_avatar || !m_avatar->animated()) {
        return {};
    }
    // made here, on the thread that draws it
    AvatarDocument document(m_box, QRect(QPoint(0, 0), m_iconBase));
    document.setPicture(Layer::Avatar, m_avatar);
    document.setPicture(Layer::Icon, m_icon);
    // Comes after the avatar, since setFraming() limits the framing by that picture's size.
    document.setFraming(m_framing);
    document.setIconPlace(m_iconPlace);
    document.setStickers(m_stickers);
    const AnimationFrames& animation = m_avatar->animation();
    // A GIF of 20 frames reports 40 steps, 20 for the palette and 20 for the coding.
    const int steps = animation.count() * (m_format == ExportFormat::Gif ? 2 : 1);
    int done = 0;
    // each frame as exported, the stickers in step with the avatar
    const auto frameAt = [&](int i, qint64 time) {
        document.setShownFrame(i);
        document.setStickerTime(time);
        const QImage frame = exportImage(document, m_side, m_round);
        progress(++done, steps);
        return frame;
    };
    const QSize size(m_side, m_side);
    if (m_format == ExportFormat::WebP) {
        WebpAnimationWriter writer(size, animation.plays);
        qint64 time = 0;
        for (int i = 0; i < animation.count() && !cancelled; ++i) {
            writer.add(frameAt(i, time), animation.delays[size_t(i)]);
            time += animation.delays[size_t(i)];
        }
        return cancelled ? QByteArray() : writer.finish();
    }
    GifEncoder writer(size, animation.plays);
    // A cancel here leaves the samples short; the loop below then codes nothing and the result is
    // empty.
    writer.choosePalette(samplesOf(animation, frameAt, cancelled));
    // Time starts from 0 again, so the coded frames show the stickers at the same moments as the
    // sampled ones.
    qint64 time = 0;
    for (int i = 0; i < animation.count() && !cancelled; ++i) {
        writer.add(frameAt(i, time), animation.delays[size_t(i)]);
        time += animation.delays[size_t(i)];
    }
    // A cancel during the last frame also ends here with an empty file.
    return cancelled ? QByteArray() : writer.finish();
}

} // namespace pelomir
