#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace pelomir {

class AvatarDocument;

// Plays the avatar's animation: one timer for the document, started for the shown frame's
// delay and stopped while the avatar is still, paused, played out or the window it watches
// is hidden or minimised, so that nothing wakes the program then.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    explicit AnimationClock(AvatarDocument& document);

    // The window whose showing decides whether the animation moves.
    void watch(QWidget* window);
    // Pauses a playing animation or plays a paused one; false when the avatar is still.
    bool togglePaused();
    bool paused() const { return m_paused; }
    bool ticking() const { return m_timer.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void step();

    AvatarDocument& m_document;
    QTimer m_timer;
    QWidget* m_window = nullptr;
    bool m_paused = false;
    bool m_showing = true;
    int m_played = 0; // times played through
};

} // namespace pelomir
