#pragma once

#include "platform/imaging/AnimationFrames.h"
#include "platform/imaging/DecodedPicture.h"
#include "platform/os/BoundedFileReader.h"

#include <QByteArray>
#include <QImage>
#include <functional>
#include <memory>

namespace pelomir {

// A picture as every output takes it: decoded once, upright, premultiplied ARGB in sRGB, at
// most kMaxSide pixels on its long side, with the size it was decoded from. Its pixels, frames
// and file bytes never change once made, so the document, the history and the outputs share
// it; only a cache of scaled copies changes behind const. scaled() keeps the last
// sizes the screen asked for; it is for the GUI thread only once the picture is shared. It
// keeps the file bytes it was decoded from, so that a design file holds them as they came.
// An animation holds all of its frames at their held size (AnimationFrames), the first of
// them as its image(); every frame has the image's size.
class HeldPicture {
public:
    static constexpr int kMaxSide = 2048;
    // A file larger than this is not kept beside its picture; a design holds the picture.
    static constexpr qint64 kMaxKeptFileBytes = 32LL * 1024 * 1024;

    // avatarNumber: the QQ number whose avatar the picture is, when it was downloaded;
    // fileBytes: what it was decoded from, when known.
    explicit HeldPicture(DecodedPicture decoded, QString avatarNumber = {},
                         QByteArray fileBytes = {});
    explicit HeldPicture(AnimationFrames animation, QString avatarNumber = {},
                         QByteArray fileBytes = {});

    const QImage& image() const { return m_decoded.image; }
    QSize sourceSize() const { return m_decoded.sourceSize; }
    int frameCount() const { return m_decoded.frameCount; }
    const QString& avatarNumber() const { return m_avatarNumber; }
    bool animated() const { return m_animation.count() > 1; }
    // Empty for a still picture.
    const AnimationFrames& animation() const { return m_animation; }
    // The frame's own pixels; the image for a still picture.
    const QImage& frame(int index) const;
    // The bytes it was decoded from; empty for a picture made in memory or from a large file.
    const QByteArray& fileBytes() const { return m_fileBytes; }

    // The part of the picture stretched over pixels, area averaged when shrinking and sharply
    // interpolated (Lanczos) when enlarging, tagged with the device pixel ratio it is drawn at.
    // The last two kept are remembered, so that a repaint costs nothing; an export is not kept,
    // which would push out what the screen needs.
    QImage scaled(const QRect& part, QSize pixels, qreal devicePixelRatio, bool keep = true) const;
    // The same for one frame of an animation: the screen keeps every frame at one size.
    QImage scaledFrame(int frame, const QRect& part, QSize pixels, qreal devicePixelRatio,
                       bool keep = true) const;
    // What the picture holds in memory, the kept sizes and file bytes included.
    qsizetype heldBytes() const;

private:
    struct Scaled {
        QRect part;
        QImage image;
    };
    struct ScaledFrames {
        QRect part;
        QSize pixels;
        qreal devicePixelRatio = 1;
        std::vector<QImage> images; // null until a frame is asked for
    };
    static QImage scaledOf(const QImage& image, const QRect& used, QSize pixels);

    DecodedPicture m_decoded;
    QString m_avatarNumber;
    AnimationFrames m_animation;
    QByteArray m_fileBytes;
    mutable Scaled m_scaled[2]; // the newest first
    mutable ScaledFrames m_scaledFrames;
};

using PictureRef = std::shared_ptr<const HeldPicture>;

// A decode at the held size: the picture, or why there is none.
struct HeldDecode {
    PictureRef picture;
    DecodedPicture::Status status = DecodedPicture::Status::Empty;
    bool ok() const { return picture != nullptr; }
};

// Decodes file bytes by content at the held size. Thread safe.
HeldDecode holdPicture(const QByteArray& bytes, const QString& avatarNumber = {});
// The same for a file, never past maxBytes; how the read went is left in readOutcome. A file
// of up to HeldPicture::kMaxKeptFileBytes is read whole and kept; a larger one is decoded as it
// is read.
HeldDecode holdFile(const QString& path, qint64 maxBytes, BoundedFileReader::Outcome* readOutcome);
// Seam for tests: called on the decoding thread as each decode of holdPicture() or holdFile()
// begins; it may hold the decode back.
void setDecodeHookForTesting(std::function<void()> hook);
// The same for a picture already decoded (a starting picture, a picture drawn in process).
PictureRef holdImage(const QImage& image);

} // namespace pelomir
