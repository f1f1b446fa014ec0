#pragma once

#include "features/CircleCoverage.h"
#include "features/IconReach.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

namespace pelomir {

class AvatarDocument;
class EditHistory;
class EditorView;
class HintNote;

// The icon's moves, by mouse drag or by arrow keys: each drag, and each run of arrow presses,
// is one step in the history, and neither takes the icon out of the window's reach. While the
// icon moves the round-avatar guide shows over the avatar box, and the hint line warns when
// part of the icon would be cut off by a round avatar. The guide goes shortly after the last
// movement, on a single-shot timer that also ends a run of arrow presses.
class IconPlacement : public QObject {
    Q_OBJECT
public:
    static constexpr int kLingerMs = 800;
    static constexpr int kWarningMs = 4000;
    // Pixels of the icon's visible height and width that a drag or an arrow press keeps in
    // the window.
    static constexpr int kLeastInWindow = 12;

    IconPlacement(AvatarDocument& document, EditorView& view, HintNote& hint, EditHistory& history);

    // Moves the icon by step, as a drag would place it, never out of reach.
    void nudge(QPoint step);
    // Ends a run of arrow presses now: the next press starts a step of its own.
    void settle();
    bool lingering() const { return m_linger.isActive(); }

    // The icon was scaled, turned or mirrored: the guide shows, and the warning follows its
    // new outline.
    void reshaped();
    // The place nearest to pos (the icon's top-left corner) at which the icon, in its outline
    // since the last move or reshape, keeps kLeastInWindow pixels in the window.
    QPoint inReach(QPoint pos) const;

    // The icon follows the pointer (in box coordinates) from dragStarted() to dragFinished().
    void dragStarted();
    void dragged(QPoint pos);
    void dragFinished(QPoint from);

private:
    void beginMoving();
    void checkCoverage();
    void lingerEnded();

    AvatarDocument& m_document;
    EditorView& m_view;
    HintNote& m_hint;
    EditHistory& m_history;
    CircleCoverage m_coverage;
    IconReach m_reach;
    bool m_runOpen = false;
    int m_run = 0; // arrow presses of one run share its number
    QTimer m_linger;
};

} // namespace pelomir
