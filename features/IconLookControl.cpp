/*
 * Changes the icon's scale, angle, mirroring and aspect by altering a copy of its current place
 * and passing it to change(). That writes it to the history, has IconPlacement take the new
 * outline, and pulls the icon back if it left the window's reach. Wheel and key steps of one kind
 * share a run number until kRunMs passes without another; menu choices close the run and take a
 * fresh number.
 */
#include "features/IconLookControl.h"

#include "features/AvatarDocument.h"
#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/IconPlacement.h"
#include "features/Messages.h"

#include <algorithm>
#include <cmath>

namespace pelomir {

namespace {

constexpr int kNoteMs = 4000;

} // namespace

IconLookControl::IconLookControl(AvatarDocument& document, HintNote& hint, EditHistory& history,
                                 IconPlacement& placement)
    : m_document(document), m_hint(hint), m_history(history), m_placement(placement) {
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &IconLookControl::settle);
}

IconPlace IconLookControl::scaledAbout(IconPlace place, qreal steps, QPointF at) {
    const qreal before = place.look.scale;
    place.look.scale =
        std::clamp(before * std::pow(kStepFactor, steps), IconLook::kMinScale, IconLook::kMaxScale);
    // Uses the ratio after clamping, so at a size limit the centre stays put too. Growing from
    // scale 1 to 1.1 about (100, 100) moves a centre at (200, 100) to (210, 100).
    place.centre = at + (place.centre - at) * (place.look.scale / before);
    return place;
}

bool IconLookControl::scale(qreal steps, QPointF at) {
    return change(scaledAbout(m_document.iconPlace(), steps, at), openRun(RunKind::Scale));
}

bool IconLookControl::scale(qreal steps) {
    return scale(steps, m_document.iconPlace().centre);
}

bool IconLookControl::turn(qreal degrees) {
    IconPlace next = m_document.iconPlace();
    next.look.angle += degrees;
    return change(next, openRun(RunKind::Turn));
}

void IconLookControl::flip() {
    settle();
    IconPlace next = m_document.iconPlace();
    next.look.mirrored = !next.look.mirrored;
    change(next, ++m_run);
}

void IconLookControl::setKeepAspect(bool keep) {
    settle();
    IconPlace next = m_document.iconPlace();
    next.look.keepAspect = keep;
    change(next, ++m_run);
}

void IconLookControl::reset() {
    settle();
    change(m_document.iconHome(), ++m_run);
}

void IconLookControl::settle() {
    m_runOpen = false;
    m_runTimer.stop();
}

int IconLookControl::openRun(RunKind kind) {
    if (!m_runOpen || kind != m_runKind) {
        m_runOpen = true;
        m_runKind = kind;
        ++m_run;
        m_hint.show(messages::IconLookNote, kNoteMs);
    }
    // Restarted by every step, so the run's time counts from the latest step, not the first.
    m_runTimer.start(kRunMs);
    return m_run;
}

bool IconLookControl::change(const IconPlace& place, int run) {
    if (!m_document.picture(Layer::Icon)) {
        return false;
    }
    m_placement.settle(); // an open run of arrow presses comes first
    m_history.changeIconPlace(place, run);
    // Must follow the history change, since the outline is drawn from the document, and must
    // precede inReach(), which measures that outline.
    m_placement.reshaped();
    // Shrunk or turned about a centre out of the window, it comes back within reach, in the
    // same step.
    const QPoint pos = m_document.iconPos();
    const QPoint kept = m_placement.inReach(pos);
    if (kept != pos) {
        const IconPlace& now = m_document.iconPlace();
        // The correction is found for the top-left corner, but a plain shift moves the centre
        // equally. Sharing run keeps both changes in one history step.
        m_history.changeIconPlace({now.centre + QPointF(kept - pos), now.look}, run);
        m_placement.reshaped();
    }
    return true;
}

} // namespace pelomir
