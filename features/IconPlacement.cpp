/*
 * Moves the icon by arrow steps or by dragging, holds it within the window's reach, and shows the
 * guide and the cut-off warnings. beginMoving() takes the icon's outline at the start of a run or
 * drag, and later steps only test positions against it, so a change of shape has to come through
 * reshaped(). The linger timer then hides the guide and closes the arrow run.
 */
#include "features/IconPlacement.h"

#include "features/AvatarDocument.h"
#include "features/AvatarRenderer.h"
#include "features/EditHistory.h"
#include "features/EditorView.h"
#include "features/HintNote.h"
#include "features/Messages.h"

namespace pelomir {

IconPlacement::IconPlacement(AvatarDocument& document, EditorView& view, HintNote& hint,
                             EditHistory& history)
    : m_document(document), m_view(view), m_hint(hint), m_history(history) {
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &IconPlacement::lingerEnded);
}

void IconPlacement::nudge(QPoint step) {
    if (!m_runOpen) {
        m_runOpen = true;
        ++m_run;
        beginMoving();
    }
    const QPoint from = m_document.iconPos();
    // Records the distance really moved: a step of 10 with room for 4 is stored as 4. At the limit
    // nothing is recorded, but the guide's time still starts afresh.
    const QPoint by = inReach(from + step) - from;
    if (!by.isNull()) {
        m_history.nudgeIcon(by, m_run);
    }
    checkCoverage();
    m_linger.start(kLingerMs);
}

void IconPlacement::settle() {
    m_runOpen = false;
}

void IconPlacement::reshaped() {
    beginMoving();
    if (!m_view.iconDragging()) {
        m_linger.start(kLingerMs);
    }
}

void IconPlacement::dragStarted() {
    settle();
    // A timer left from an earlier move would otherwise hide the guide in the middle of the drag.
    m_linger.stop();
    beginMoving();
}

void IconPlacement::dragged(QPoint pos) {
    // Written straight to the document; the history hears of the drag once, from dragFinished(),
    // with its starting position.
    m_document.setIconPos(inReach(pos));
    checkCoverage();
}

void IconPlacement::dragFinished(QPoint from) {
    m_history.iconMoved(from);
    m_linger.start(kLingerMs);
}

QPoint IconPlacement::inReach(QPoint pos) const {
    return m_reach.keptIn(pos, m_view.windowArea(), kLeastInWindow);
}

void IconPlacement::beginMoving() {
    // The icon's shape as it shows, transparent pixels left clear.
    const QImage shape = AvatarRenderer::layer(m_document, Layer::Icon, 1);
    m_coverage.setShape(shape);
    m_reach.setShape(shape);
    m_view.showGuide(true);
    checkCoverage();
}

void IconPlacement::checkCoverage() {
    using Place = CircleCoverage::Place;
    const QRect box(QPoint(0, 0), m_document.boxSize());
    const Place place = m_coverage.placeOf(m_document.iconPos(), box);
    if (place == Place::Inside) {
        // Clears only this class's own two warnings, so another note on the line stays.
        if (m_hint.showing(messages::IconPartlyOutsideCircle) ||
            m_hint.showing(messages::IconOutsideCircle)) {
            m_hint.clear();
        }
        return;
    }
    m_hint.show(place == Place::Outside ? messages::IconOutsideCircle
                                        : messages::IconPartlyOutsideCircle,
                kWarningMs);
}

void IconPlacement::lingerEnded() {
    settle();
    m_view.showGuide(false);
}

} // namespace pelomir
