#pragma once

#include "platform/imaging/DecodedPicture.h"

#include <QByteArray>
#include <QImage>
#include <vector>

namespace pelomir {

// Every frame of an animation, each composited whole (disposal and blending done), at one
// size of at most kMaxSide on its long side, premultiplied ARGB; how long each shows, and
// how many times the whole plays.
struct AnimationFrames {
    static constexpr int kMaxSide = 640;
    static constexpr int kMaxFrames = 1000;
    static constexpr qint64 kMaxBytes = 256LL * 1024 * 1024;
    // A delay this short or shorter shows as kShortDelayShown, as browsers show it.
    static constexpr int kShortDelay = 10;
    static constexpr int kShortDelayShown = 100;

    std::vector<QImage> frames;
    std::vector<int> delays; // milliseconds, one for each frame
    int plays = 0;           // 0: for ever
    QSize canvas;            // the animation's own size

    int count() const { return int(frames.size()); }
    // How long one playing lasts, in milliseconds.
    qint64 duration() const;
    // The frame shown at ms after the start: the last once it has played out.
    int frameAt(qint64 ms) const;
    // How long after ms the frame shown next changes; -1 once it has played out.
    qint64 untilChange(qint64 ms) const;
};

// An animation decoded, or why it is not: Empty when the file is a still picture.
struct DecodedAnimation {
    DecodedPicture::Status status = DecodedPicture::Status::Empty;
    AnimationFrames animation;

    bool ok() const { return status == DecodedPicture::Status::Ok; }
    static DecodedAnimation refused(DecodedPicture::Status why) { return {why, {}}; }
};

// The size frames of a canvas are held at.
QSize heldFrameSize(QSize canvas);

// Whether frames of the canvas fit the budget: TooManyFrames above kMaxFrames,
// TooLargeAnimation above kMaxBytes at their held size, TooLarge for a canvas past the limits.
DecodedPicture::Status checkAnimationBudget(QSize canvas, qint64 frames);

// Collects the composited canvases of an animation at the held size.
class AnimationSink {
public:
    explicit AnimationSink(QSize canvas, int plays);
    // canvas: premultiplied ARGB of the canvas size; delay in milliseconds as stored.
    void add(const QImage& canvas, int delay);
    DecodedAnimation finish();

private:
    AnimationFrames m_frames;
    QSize m_held;
};

} // namespace pelomir
