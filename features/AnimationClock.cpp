/*
 * Moves the avatar's frames and the stickers' time forward with two single-shot timers, each armed
 * again after a step. A timeout writes the new frame or time into the document, which signals
 * frameShown, and the matching restart function works out the next delay. Whatever bears on
 * playing (a new avatar, other stickers, a pause, the window's showing) changes the state first
 * and calls the restarts after, since they read that state to decide whether a timer runs.
 */
#include "features/AnimationClock.h"

#include "features/AvatarDocument.h"
#include "features/Sticker.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace pelomir {

AnimationClock::AnimationClock(AvatarDocument& document) : m_document(document) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationClock::step);
    m_stickerTimer.setSingleShot(true);
    m_stickerTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stickerTimer, &QTimer::timeout, this, &AnimationClock::stickerStep);
    connect(&m_document, &AvatarDocument::stickersChanged, this, &AnimationClock::restartStickers);
    // setPicture() has already put the shown frame back to 0 when this signal comes, so restart()
    // takes a delay that the new avatar has.
    connect(&m_document, &AvatarDocument::pictureChanged, this, [this](Layer layer) {
        if (layer == Layer::Avatar) {
            m_played = 0;
            m_paused = false; // a new animation plays
            restart();
            restartStickers();
        }
    });
    restart();
}

void AnimationClock::watch(QWidget* window) {
    m_window = window;
    window->installEventFilter(this);
    // Read once here, because the filter hears only of later changes. The window must not be null.
    m_showing = window->isVisible() && !window->isMinimized();
    restart();
    restartStickers();
}

bool AnimationClock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_window &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)) {
        // a Hide comes before isVisible() turns false
        m_showing = type != QEvent::Hide && !m_window->isMinimized();
        restart();
        restartStickers();
    }
    // The base class returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

bool AnimationClock::togglePaused() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    if (!(avatar && avatar->animated()) && !m_document.stickersMove()) {
        m_paused = false;
        return false;
    }
    m_paused = !m_paused;
    if (!m_paused && !m_timer.isActive()) {
        m_played = 0; // a played-out animation plays again
    }
    restart();
    restartStickers();
    Q_EMIT m_document.frameShown();
    return true;
}

void AnimationClock::restart() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    const bool moving = avatar && avatar->animated() && !m_paused && m_showing;
    const int plays = moving ? avatar->animation().plays : 0;
    // plays of 0 or less sets no limit, and the avatar loops until something stops it.
    if (!moving || (plays > 0 && m_played >= plays)) {
        m_timer.stop();
        return;
    }
    const int frame = m_document.shownFrame();
    // The delay runs from its start: a frame cut short by a pause or a hidden window gets its
    // whole delay again.
    m_timer.start(avatar->animation().delays[size_t(frame)]);
}

// Earlier stretches plus the running one: 500 ms played before a pause and 200 ms since it make
// 700.
qint64 AnimationClock::stickerNow() const {
    return m_stickerBase + (m_stickerWatch.isValid() ? m_stickerWatch.elapsed() : 0);
}

// Wakes when the soonest of the stickers' next frames is due.
void AnimationClock::restartStickers() {
    const bool moving = m_document.stickersMove() && !m_paused && m_showing;
    if (!moving) {
        // Adds the running stretch to the base before the watch is invalidated; the other order
        // would lose it. A second call while stopped adds 0.
        m_stickerBase = stickerNow();
        m_stickerWatch.invalidate();
        m_stickerTimer.stop();
        return;
    }
    // Starting a watch that already runs would drop the time it has counted.
    if (!m_stickerWatch.isValid()) {
        m_stickerWatch.start();
    }
    const qint64 now = stickerNow();
    qint64 soonest = -1;
    for (const Sticker& sticker : m_document.stickers()) {
        if (sticker.picture && sticker.picture->animated()) {
            const qint64 until = sticker.picture->animation().untilChange(now);
            soonest = until < 0 ? soonest : soonest < 0 ? until : qMin(soonest, until);
        }
    }
    if (soonest < 0) {
        m_stickerTimer.stop(); // all played out
        return;
    }
    // At least 1 ms, so that a frame due now does not make a zero timer. A wait of 90'000 ms wakes
    // at 60'000, and stickerStep() then arms the rest.
    m_stickerTimer.start(int(std::clamp<qint64>(soonest, 1, 60'000)));
}

void AnimationClock::stickerStep() {
    m_document.setStickerTime(stickerNow());
    restartStickers();
}

void AnimationClock::step() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    if (!avatar || !avatar->animated()) {
        return;
    }
    const AnimationFrames& animation = avatar->animation();
    int next = m_document.shownFrame() + 1;
    // With 3 frames and 2 plays, the first step past frame 2 makes m_played 1 and goes to frame 0;
    // the second makes it 2 and returns with the timer unarmed.
    if (next >= animation.count()) {
        ++m_played;
        if (animation.plays > 0 && m_played >= animation.plays) {
            return; // the last frame stays
        }
        next = 0;
    }
    m_document.setShownFrame(next);
    restart();
}

} // namespace pelomir
