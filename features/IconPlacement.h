#pragma once

#include "features/CircleCoverage.h"

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <optional>

class QWidget;

namespace pelomir {

class CircleGuide;
class EditHistory;
class HintNote;
class RunTime;

// The icon's moves, by mouse drag or by arrow keys: each drag, and each run
// of arrow presses, is one step in the history. While the icon moves the
// round-avatar guide shows over the avatar box, and the hint label warns
// when part of the icon would be cut off by a round avatar. The guide goes
// shortly after the last movement, on a single-shot timer that also ends a
// run of arrow presses.
class IconPlacement : public QObject {
    Q_OBJECT
public:
    static constexpr int kLingerMs = 800;
    static constexpr int kWarningMs = 4000;

    IconPlacement(RunTime& runTime, CircleGuide& guide, HintNote& hint, EditHistory& history);

    // Moves the icon by step, unbounded, as a drag would place it.
    void nudge(QPoint step);
    // Ends a run of arrow presses now and records it.
    void settle();
    bool guideShown() const;
    bool lingering() const { return m_linger.isActive(); }

private:
    void dragStarted(QWidget* control);
    void dragged(QWidget* control);
    void dragFinished(QWidget* control, QPoint from);
    void beginMoving();
    void checkCoverage();
    void lingerEnded();

    QWidget& m_icon;
    QWidget& m_avatar;
    CircleGuide& m_guide;
    HintNote& m_hint;
    EditHistory& m_history;
    CircleCoverage m_coverage;
    std::optional<QPoint> m_runFrom; // where the current run of arrow presses began
    QTimer m_linger;
};

} // namespace pelomir
