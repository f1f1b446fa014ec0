#include "features/AnimationClock.h"

#include "features/AvatarDocument.h"

#include <QEvent>
#include <QWidget>

namespace pelomir {

AnimationClock::AnimationClock(AvatarDocument& document) : m_document(document) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationClock::step);
    connect(&m_document, &AvatarDocument::pictureChanged, this, [this](Layer layer) {
        if (layer == Layer::Avatar) {
            m_played = 0;
            restart();
        }
    });
    restart();
}

void AnimationClock::watch(QWidget* window) {
    m_window = window;
    window->installEventFilter(this);
    m_showing = window->isVisible() && !window->isMinimized();
    restart();
}

bool AnimationClock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_window &&
        (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)) {
        // a Hide comes before isVisible() turns false
        m_showing = type != QEvent::Hide && !m_window->isMinimized();
        restart();
    }
    return QObject::eventFilter(watched, event);
}

bool AnimationClock::togglePaused() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    if (!avatar || !avatar->animated()) {
        return false;
    }
    m_paused = !m_paused;
    if (!m_paused && !m_timer.isActive()) {
        m_played = 0; // a played-out animation plays again
    }
    restart();
    Q_EMIT m_document.frameShown();
    return true;
}

void AnimationClock::restart() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    const bool moving = avatar && avatar->animated() && !m_paused && m_showing;
    const int plays = moving ? avatar->animation().plays : 0;
    if (!moving || (plays > 0 && m_played >= plays)) {
        m_timer.stop();
        return;
    }
    const int frame = m_document.shownFrame();
    m_timer.start(avatar->animation().delays[size_t(frame)]);
}

void AnimationClock::step() {
    const PictureRef& avatar = m_document.picture(Layer::Avatar);
    if (!avatar || !avatar->animated()) {
        return;
    }
    const AnimationFrames& animation = avatar->animation();
    int next = m_document.shownFrame() + 1;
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
