#pragma once

#include "features/AvatarLook.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

namespace pelomir {

class AvatarDocument;
class EditHistory;
class EditorView;
class HintNote;

// How the avatar fills its box, changed by the wheel (zoom about the pointer), a drag (pan)
// and the avatar's menu. A run of wheel steps, and each drag, is one step in the history;
// the run ends shortly after the last step, when the round-avatar guide goes too.
class FramingControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kLingerMs = 800;
    // One wheel notch zooms by this factor.
    static constexpr qreal kStepFactor = 1.25;

    FramingControl(AvatarDocument& document, EditorView& view, HintNote& hint,
                   EditHistory& history);

    // Wheel steps (positive zooms in) about a point of the box, in box coordinates. The first
    // step on a stretched picture turns it into the square cut of its whole short side,
    // centred. False while there is no avatar.
    bool zoom(qreal steps, QPointF at);

    // A drag of the framed picture: it follows the pointer, by box pixels from the press.
    void panStarted();
    void panned(QPoint by);
    void panFinished();
    bool panning() const { return m_panning; }

    // The menu's choices: stretched over the box, the square cut, and the picture framed as a
    // new one comes in.
    void stretch();
    void crop();
    void reset();

    // Ends a run of wheel steps now: the next step starts a step of its own.
    void settle();
    bool lingering() const { return m_linger.isActive(); }

private:
    void change(const Framing& framing, int run);
    int openRun();
    void lingerEnded();

    AvatarDocument& m_document;
    EditorView& m_view;
    HintNote& m_hint;
    EditHistory& m_history;
    bool m_runOpen = false;
    bool m_panning = false;
    int m_run = 0;
    Framing m_panFrom;
    QTimer m_linger;
};

} // namespace pelomir
