/*
 * Decodes bytes, files or in-memory images into shared, constant HeldPicture objects and makes
 * scaled copies of their parts. holdPicture() and holdFile() both finish in held(), which settles
 * whether the result is an animation, a still picture or a refusal, while holdImage() wraps pixels
 * that already exist. The scaled copies sit in mutable caches without a lock, so a shared picture
 * must be scaled from one thread only. The decode hook is the one global state and has its own
 * mutex.
 */
#include "features/HeldPicture.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/PictureSignature.h"
#include "platform/imaging/PictureStream.h"
#include "platform/imaging/RowScaler.h"

#include <QFileInfo>
#include <algorithm>
#include <mutex>

namespace pelomir {

namespace {

const QSize kMost(HeldPicture::kMaxSide, HeldPicture::kMaxSide);

QImage scalePart(const QImage& image, const QRect& part, QSize pixels) {
    RowScaler scaler(part, pixels);
    // Rows above the part are fed as well, because addRow() is given no row number; rows below it
    // are left out. The cast needs an image of 32 bits per pixel.
    for (int y = 0; y <= part.bottom(); ++y) {
        scaler.addRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)));
    }
    return scaler.result();
}

} // namespace

HeldPicture::HeldPicture(DecodedPicture decoded, QString avatarNumber, QByteArray fileBytes)
    : m_decoded(std::move(decoded)), m_avatarNumber(std::move(avatarNumber)),
      m_fileBytes(std::move(fileBytes)) {
    if (m_decoded.image.format() != QImage::Format_ARGB32_Premultiplied) {
        m_decoded.image = readyToDraw(std::move(m_decoded.image));
    }
    // scaled() returns this image itself only for a requested ratio of 1, which relies on the
    // ratio set here.
    m_decoded.image.setDevicePixelRatio(1);
}

HeldPicture::HeldPicture(AnimationFrames animation, QString avatarNumber, QByteArray fileBytes)
    : m_avatarNumber(std::move(avatarNumber)), m_animation(std::move(animation)),
      m_fileBytes(std::move(fileBytes)) {
    m_decoded.status = DecodedPicture::Status::Ok;
    // The animation must have at least one frame. This copy shares its pixels with frame 0, as
    // QImage copies do until one is written to.
    m_decoded.image = m_animation.frames.front();
    m_decoded.sourceSize = m_animation.canvas;
    m_decoded.frameCount = m_animation.count();
}

const QImage& HeldPicture::frame(int index) const {
    // An index out of range is clamped: with 4 frames, index 9 gives frame 3 and index -1 gives
    // frame 0.
    return animated() ? m_animation.frames[size_t(qBound(0, index, m_animation.count() - 1))]
                      : image();
}

QImage HeldPicture::scaledOf(const QImage& image, const QRect& used, QSize pixels) {
    // A part already at the wanted size is copied pixel for pixel, with no resampling.
    return used.size() == pixels ? image.copy(used) : scalePart(image, used, pixels);
}

QImage HeldPicture::scaledFrame(int frame, const QRect& part, QSize pixels, qreal devicePixelRatio,
                                bool keep) const {
    if (!animated()) {
        return scaled(part, pixels, devicePixelRatio, keep);
    }
    // A zero or negative size becomes one pixel, so the scaler gets a real target; a part wholly
    // outside the picture gives a null image below.
    pixels = pixels.expandedTo(QSize(1, 1));
    const QRect used = part.intersected(image().rect());
    if (used.isEmpty()) {
        return {};
    }
    const QImage& own = this->frame(frame);
    if (used == own.rect() && pixels == own.size() && devicePixelRatio == 1) {
        return own;
    }
    ScaledFrames& kept = m_scaledFrames;
    // The cache holds a single part, size and ratio for all frames, so a kept request for another
    // combination drops every frame scaled so far. Requests with keep false neither read nor
    // replace it.
    if (keep &&
        (kept.part != used || kept.pixels != pixels || kept.devicePixelRatio != devicePixelRatio)) {
        kept = {used, pixels, devicePixelRatio, std::vector<QImage>(size_t(m_animation.count()))};
    }
    const size_t index = size_t(qBound(0, frame, m_animation.count() - 1));
    // keep has to be tested first: without it the cache may belong to another size, or images may
    // still be empty and the index out of range.
    if (keep && !kept.images[index].isNull()) {
        return kept.images[index];
    }
    QImage made = scaledOf(own, used, pixels);
    made.setDevicePixelRatio(devicePixelRatio);
    if (keep) {
        kept.images[index] = made;
    }
    return made;
}

QImage HeldPicture::scaled(const QRect& part, QSize pixels, qreal devicePixelRatio,
                           bool keep) const {
    pixels = pixels.expandedTo(QSize(1, 1));
    const QRect used = part.intersected(image().rect());
    if (used.isEmpty()) {
        return {};
    }
    if (used == image().rect() && pixels == image().size() && devicePixelRatio == 1) {
        return image();
    }
    // A hit is swapped to the front, so the slot given up next is the one used longer ago: with A,
    // B kept, asking for B gives B, A, and a new C then gives C, B. An empty slot can't match, as
    // its image is 0 by 0 and pixels is at least 1 by 1. Requests with keep false may still be
    // served from here.
    for (Scaled& kept : m_scaled) {
        if (kept.part == used && kept.image.size() == pixels &&
            kept.image.devicePixelRatio() == devicePixelRatio) {
            std::swap(kept, m_scaled[0]);
            return m_scaled[0].image;
        }
    }
    QImage made = scaledOf(image(), used, pixels);
    made.setDevicePixelRatio(devicePixelRatio);
    if (keep) {
        m_scaled[1] = std::move(m_scaled[0]);
        m_scaled[0] = {used, made};
    }
    return made;
}

qsizetype HeldPicture::heldBytes() const {
    qsizetype sum = image().sizeInBytes() + m_fileBytes.size();
    for (const Scaled& kept : m_scaled) {
        sum += kept.image.isNull() ? 0 : kept.image.sizeInBytes();
    }
    // Starts at 1 because frame 0 shares its pixels with image(), which is already in the sum.
    for (size_t i = 1; i < m_animation.frames.size(); ++i) {
        sum += m_animation.frames[i].sizeInBytes();
    }
    for (const QImage& kept : m_scaledFrames.images) {
        sum += kept.isNull() ? 0 : kept.sizeInBytes();
    }
    return sum;
}

namespace {

std::mutex g_hookMutex;
std::function<void()> g_decodeHook;

void decodeBegins() {
    std::function<void()> hook;
    {
        const std::lock_guard lock(g_hookMutex);
        // The hook is copied under the lock and called after it is released, so a hook that blocks
        // doesn't hold up setDecodeHookForTesting().
        hook = g_decodeHook;
    }
    if (hook) {
        hook();
    }
}

// A still picture that may be an animation's first frame is read again for its frames: an
// animation that cannot be held whole refuses the picture. fileBytes: what it was decoded from,
// kept for a design file when not too large.
HeldDecode held(DecodedPicture decoded, const QString& avatarNumber, PictureStream* again,
                QByteArray fileBytes = {}) {
    if (!decoded.ok() || decoded.image.isNull()) {
        // A decode that reports success but has no image counts as damaged, so a null picture
        // never comes with the status Ok.
        return {nullptr, decoded.ok() ? DecodedPicture::Status::Damaged : decoded.status};
    }
    if (fileBytes.size() > HeldPicture::kMaxKeptFileBytes) {
        fileBytes.clear();
    }
    if (again && again->ok()) {
        DecodedAnimation moving = PictureDecoder::decodeAnimation(*again, decoded.frameCount);
        if (moving.ok()) {
            return {std::make_shared<const HeldPicture>(std::move(moving.animation), avatarNumber,
                                                        std::move(fileBytes)),
                    DecodedPicture::Status::Ok};
        }
        // Empty means there is no animation to hold, and the still picture is used below; any
        // other failure refuses the picture.
        if (moving.status != DecodedPicture::Status::Empty) {
            return {nullptr, moving.status};
        }
    }
    return {
        std::make_shared<const HeldPicture>(std::move(decoded), avatarNumber, std::move(fileBytes)),
        DecodedPicture::Status::Ok};
}

} // namespace

void setDecodeHookForTesting(std::function<void()> hook) {
    const std::lock_guard lock(g_hookMutex);
    g_decodeHook = std::move(hook);
}

HeldDecode holdPicture(const QByteArray& bytes, const QString& avatarNumber) {
    decodeBegins();
    // A second stream over the same bytes, so the frames are read from the beginning, apart from
    // the first decode.
    PictureStream again(bytes);
    return held(PictureDecoder::decode(bytes, kMost, DisplayMode::Fit), avatarNumber, &again,
                bytes);
}

// A small file is read whole, refused as the streaming decode would refuse it, and kept.
HeldDecode holdFile(const QString& path, qint64 maxBytes, BoundedFileReader::Outcome* readOutcome) {
    decodeBegins();
    using Outcome = BoundedFileReader::Outcome;
    const qint64 keptAtMost = std::min(maxBytes, HeldPicture::kMaxKeptFileBytes);
    // QFileInfo gives size 0 for a file that doesn't exist, so a missing file also takes this
    // branch and its failure is reported through the read's outcome.
    if (QFileInfo(path).size() <= keptAtMost) {
        const BoundedFileReader::Result read = BoundedFileReader::read(
            path, keptAtMost, PictureSignature::kHeadBytes,
            [](QByteArrayView head) { return PictureSignature::of(head) != PictureFormat::None; });
        if (read.outcome != Outcome::TooLarge) { // grown meanwhile: the stream decides
            if (readOutcome) {
                *readOutcome = read.outcome;
            }
            if (read.outcome != Outcome::Ok) {
                // The picture is null and the status stays Empty; the reason is in readOutcome.
                return HeldDecode{};
            }
            PictureStream again(read.bytes);
            return held(PictureDecoder::decode(read.bytes, kMost, DisplayMode::Fit), {}, &again,
                        read.bytes);
        }
    }
    DecodedPicture still =
        PictureDecoder::decodeFile(path, kMost, DisplayMode::Fit, readOutcome, maxBytes);
    if (!still.ok()) {
        return held(std::move(still), {}, nullptr);
    }
    // The file is opened a second time to look for frames. No bytes are passed to held() on this
    // path, so fileBytes() stays empty.
    PictureStream again(path, maxBytes);
    return held(std::move(still), {}, &again);
}

PictureRef holdImage(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    DecodedPicture decoded;
    decoded.status = DecodedPicture::Status::Ok;
    decoded.sourceSize = image.size();
    decoded.frameCount = 1;
    QImage ready = readyToDraw(image);
    // An image over the limit is shrunk in proportion, so 4096 by 1024 is held as 2048 by 512,
    // while sourceSize keeps the original size.
    decoded.image =
        image.width() > kMost.width() || image.height() > kMost.height()
            ? scalePart(ready, ready.rect(), image.size().scaled(kMost, Qt::KeepAspectRatio))
            : std::move(ready);
    return std::make_shared<const HeldPicture>(std::move(decoded));
}

} // namespace pelomir
