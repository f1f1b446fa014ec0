#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace pelomir {

class AvatarDocument;

// Plays the avatar's animation: one timer for the document, started for the shown frame's
// delay and stopped while the avatar is still, paused, played out or the window it watches
// is hidden or minimised, so that nothing wakes the program then. The stickers' animations
// play on a clock of their own, a second timer that wakes when the next of their frames is
// due.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    explicit AnimationClock(AvatarDocument& document);

    // The window whose showing decides whether the animation moves.
    void watch(QWidget* window);
    // Pauses the playing animations or plays the paused ones; false when nothing moves.
    bool togglePaused();
    bool paused() const { return m_paused; }
    bool ticking() const { return m_timer.isActive() || m_stickerTimer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void step();
    void restartStickers();
    void stickerStep();
    qint64 stickerNow() const;

    AvatarDocument& m_document;
    QTimer m_timer;
    QTimer m_stickerTimer;
    QElapsedTimer m_stickerWatch; // runs while the stickers play
    qint64 m_stickerBase = 0;     // what they played before it started
    QWidget* m_window = nullptr;
    bool m_paused = false;
    bool m_showing = true;
    int m_played = 0; // times played through
};

} // namespace pelomir
