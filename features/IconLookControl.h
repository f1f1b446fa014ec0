#pragma once

#include "features/AvatarLook.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

namespace pelomir {

class AvatarDocument;
class EditHistory;
class HintNote;
class IconPlacement;

// The icon's size, turn and mirror, changed by the wheel, the keys and the icon's menu. A run
// of wheel steps or key presses of one kind close together is one step in the history; the
// round-avatar guide and its warning follow the icon's outline as it is turned and scaled, and
// the icon stays within the window's reach as a move keeps it.
class IconLookControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kRunMs = 800;
    // One wheel notch or key press scales by this factor.
    static constexpr qreal kStepFactor = 1.1;
    static constexpr qreal kTurnStep = 15;
    static constexpr qreal kFineTurnStep = 1;

    IconLookControl(AvatarDocument& document, HintNote& hint, EditHistory& history,
                    IconPlacement& placement);

    // A place scaled by steps (positive grows) about a point in box coordinates: the point
    // under the pointer stays where it is. Stickers scale so too.
    static IconPlace scaledAbout(IconPlace place, qreal steps, QPointF at);

    // Steps (positive grows) about a point in box coordinates, or about the icon's centre.
    bool scale(qreal steps, QPointF at);
    bool scale(qreal steps);
    // Degrees clockwise.
    bool turn(qreal degrees);

    // The menu's choices, each a step of its own; reset puts the icon back where, as large and
    // as it came in (Home too).
    void flip();
    void setKeepAspect(bool keep);
    void reset();

    // Ends a run now: the next change starts a step of its own.
    void settle();

private:
    // A run is of one kind: a turn after a scale is a step of its own.
    enum class RunKind { Scale, Turn };

    bool change(const IconPlace& place, int run);
    int openRun(RunKind kind);

    AvatarDocument& m_document;
    HintNote& m_hint;
    EditHistory& m_history;
    IconPlacement& m_placement;
    bool m_runOpen = false;
    RunKind m_runKind = RunKind::Scale;
    int m_run = 0;
    QTimer m_runTimer;
};

} // namespace pelomir
