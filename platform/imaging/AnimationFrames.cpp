/*
 * Keeps the decoded frames of an animation within fixed limits and works out which one shows at a
 * given time. A decoder calls checkAnimationBudget before it allocates, passes each composited
 * canvas to AnimationSink::add in playing order, and calls finish once, which moves the frames
 * out. The budget and the sink both take their size from heldFrameSize, so the bytes counted are
 * those later held.
 */
#include "platform/imaging/AnimationFrames.h"

#include "platform/imaging/BoxPlan.h"
#include "platform/imaging/RowScaler.h"

namespace pelomir {

using Status = DecodedPicture::Status;

namespace {
constexpr qint64 kMaxCanvasWork = 2'000'000'000;
}

qint64 AnimationFrames::duration() const {
    qint64 sum = 0;
    for (const int delay : delays) {
        sum += delay;
    }
    return sum;
}

// Takes the delays off the time within one playing until it turns negative. With delays 100, 200
// and 100, ms 250 leaves 150 and then -50, so frame 1 shows.
int AnimationFrames::frameAt(qint64 ms) const {
    const qint64 whole = duration();
    if (count() < 2 || whole <= 0 || ms < 0) {
        return 0;
    }
    if (plays > 0 && ms >= whole * plays) {
        return count() - 1;
    }
    qint64 at = ms % whole;
    for (int i = 0; i < count(); ++i) {
        at -= delays[size_t(i)];
        if (at < 0) {
            return i;
        }
    }
    return count() - 1;
}

// Also -1 when there is nothing to change to: fewer than two frames or no duration. With delays
// 100, 200 and 100, ms 250 is 150 into the second frame, which leaves 50.
qint64 AnimationFrames::untilChange(qint64 ms) const {
    const qint64 whole = duration();
    if (count() < 2 || whole <= 0 || (plays > 0 && ms >= whole * plays)) {
        return -1;
    }
    qint64 at = qMax<qint64>(0, ms) % whole;
    for (const int delay : delays) {
        if (at < delay) {
            return delay - at;
        }
        at -= delay;
    }
    return 1;
}

// Smaller canvases are not enlarged. A very thin one could round to nothing, as 1000 by 1 gives
// 640 by 0, so each side is kept at 1 or more.
QSize heldFrameSize(QSize canvas) {
    const QSize most(AnimationFrames::kMaxSide, AnimationFrames::kMaxSide);
    if (canvas.width() <= most.width() && canvas.height() <= most.height()) {
        return canvas;
    }
    return canvas.scaled(most, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Status checkAnimationBudget(QSize canvas, qint64 frames) {
    if (canvas.isEmpty() || tooManyPixels(canvas)) {
        return canvas.isEmpty() ? Status::Damaged : Status::TooLarge;
    }
    if (frames > AnimationFrames::kMaxFrames) {
        return Status::TooManyFrames;
    }
    // compositing is a pass over the whole canvas for each frame
    if (qint64(canvas.width()) * canvas.height() * frames > kMaxCanvasWork) {
        return Status::TooLargeAnimation;
    }
    // Four bytes a pixel: a 2000 by 1000 canvas is held at 640 by 320, 819200 bytes a frame, so
    // 327 frames fit in kMaxBytes.
    const QSize held = heldFrameSize(canvas);
    const qint64 bytes = qint64(held.width()) * held.height() * 4 * frames;
    return bytes > AnimationFrames::kMaxBytes ? Status::TooLargeAnimation : Status::Ok;
}

AnimationSink::AnimationSink(QSize canvas, int plays) : m_held(heldFrameSize(canvas)) {
    m_frames.canvas = canvas;
    m_frames.plays = plays;
}

void AnimationSink::add(const QImage& canvas, int delay) {
    QImage frame;
    if (canvas.size() == m_held) {
        frame = canvas.copy();
    } else {
        // The scaler is fed every row of the canvas, from the top down, before its result is
        // taken.
        RowScaler scaler(canvas.rect(), m_held);
        for (int y = 0; y < canvas.height(); ++y) {
            scaler.addRow(reinterpret_cast<const QRgb*>(canvas.constScanLine(y)));
        }
        frame = scaler.result();
    }
    frame.setDevicePixelRatio(1);
    m_frames.frames.push_back(std::move(frame));
    m_frames.delays.push_back(
        delay <= AnimationFrames::kShortDelay ? AnimationFrames::kShortDelayShown : delay);
}

DecodedAnimation AnimationSink::finish() {
    if (m_frames.frames.size() < 2) {
        return {}; // one frame is a still picture
    }
    return {Status::Ok, std::move(m_frames)};
}

} // namespace pelomir
