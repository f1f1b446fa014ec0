/*
 * Turns gestures on stickers into changes of the document's stack, made on a copy and handed to
 * the history. The selection is kept both as an index and as an id: the index serves for quick
 * access, and when the document reports a change the id finds the sticker again. A drag goes
 * through pressed(), dragStarted(), dragged() and dragFinished(), in that order. Key and wheel
 * steps share a run number from openRun() until a pause, another kind of step or settle() ends the
 * run. Changes that belong to no run pass -1.
 */
#include "features/StickerControl.h"

#include "features/AvatarRenderer.h"
#include "features/CircleCoverage.h"
#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/IconLookControl.h"
#include "features/Messages.h"

#include <QLineF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace pelomir {

StickerControl::StickerControl(AvatarDocument& document, HintNote& hint, EditHistory& history)
    : m_document(document), m_hint(hint), m_history(history) {
    m_runTimer.setSingleShot(true);
    connect(&m_runTimer, &QTimer::timeout, this, &StickerControl::settle);
    // The selection follows its sticker wherever a change (undo, redo) puts it, or goes with it.
    connect(&m_document, &AvatarDocument::stickersChanged, this, [this] {
        // With nothing selected there is nothing to follow. A sticker that is gone gives -1, and
        // one that came back hidden or locked is refused by select(), so either way the selection
        // ends.
        if (m_selected >= 0) {
            select(indexOf(m_selectedId));
        }
    });
}

// Null also when the index no longer fits the stack, as can be while a change is under way. The
// pointer leads into the document's stack, so it must not be used after a change.
const Sticker* StickerControl::current() const {
    const StickerStack& all = m_document.stickers();
    return m_selected >= 0 && m_selected < int(all.size()) ? &all[size_t(m_selected)] : nullptr;
}

bool StickerControl::add(PictureRef picture, std::optional<IconPlace> place) {
    if (!picture) {
        return false;
    }
    const IconPlace at = place ? *place : m_document.newStickerPlace(picture->image().size());
    return push({std::move(picture), {at.centre, at.look.limited()}, 1, nullptr, 0},
                messages::StepAddSticker);
}

bool StickerControl::addText(TextRef text) {
    if (!text) {
        return false;
    }
    const QSizeF box(m_document.boxSize());
    const IconPlace at{QPointF(box.width() / 2, box.height() / 2), IconLook{}};
    return push({nullptr, at, 1, std::move(text), 0}, messages::StepAddText);
}

bool StickerControl::replaceText(TextRef text) {
    const Sticker* s = current();
    if (!s || !s->text || !text) {
        return false;
    }
    // The words are swapped within the same entry, so place, opacity and id stay, and the
    // selection with them.
    settle();
    StickerStack next = m_document.stickers();
    next[size_t(m_selected)].text = std::move(text);
    m_history.changeStickers(next, -1, messages::StepEditText);
    return true;
}

// A new sticker over the others, selected, as one step; none past kMaxStickers.
bool StickerControl::push(Sticker sticker, const QString& step) {
    settle();
    StickerStack next = m_document.stickers();
    if (int(next.size()) >= AvatarDocument::kMaxStickers) {
        m_hint.show(messages::tooManyStickers(AvatarDocument::kMaxStickers), kNoteMs);
        return false;
    }
    // The id is given here for every new sticker. A duplicate arrives with its original's id, and
    // two alike would make indexOf() find only the lower one.
    sticker.id = ++m_lastId;
    next.push_back(std::move(sticker));
    m_history.changeStickers(next, -1, step);
    // Selected only now, since select() refuses an index the document does not hold yet.
    select(int(next.size()) - 1);
    return true;
}

// Ids count up from 1, so 0 is free to mean no selection. Ids that came with the stickers are
// overwritten, as they could equal ones already in use here.
StickerStack StickerControl::adopted(StickerStack stickers) {
    for (Sticker& sticker : stickers) {
        sticker.id = ++m_lastId;
    }
    return stickers;
}

int StickerControl::indexOf(quint64 id) const {
    const StickerStack& all = m_document.stickers();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

void StickerControl::select(int index) {
    const StickerStack& all = m_document.stickers();
    const bool open = index >= 0 && index < int(all.size()) && !all[size_t(index)].hidden &&
                      !all[size_t(index)].locked;
    const int chosen = open ? index : -1;
    m_selectedId = chosen >= 0 ? m_document.stickers()[size_t(chosen)].id : 0;
    // This return must come before settle(). A nudge's own change comes back here through
    // stickersChanged with the same index, and settling then would end the run after a single
    // press.
    if (chosen == m_selected) {
        return;
    }
    // Ends the run while the old sticker is still selected, so that steps on the next one do not
    // join it.
    settle();
    m_selected = chosen;
    if (chosen >= 0) {
        m_hint.show(messages::StickerNote, kNoteMs);
    }
    Q_EMIT selectionChanged(chosen);
}

// Hidden and locked stickers are stepped over.
bool StickerControl::cycle(int by) {
    const StickerStack& all = m_document.stickers();
    // With stickers 0, 1 (hidden) and 2, and 0 selected, a step of 1 passes over 1 and selects 2.
    // The next step gives 3, which select() turns into none.
    int next = m_selected < 0 ? -1 : m_selected + by;
    while (next >= 0 && next < int(all.size()) &&
           (all[size_t(next)].hidden || all[size_t(next)].locked)) {
        next += by;
    }
    select(next);
    return m_selected >= 0;
}

bool StickerControl::pressed(QPointF at) {
    m_pressAt = at;
    // The handles come before the body, as they may lie over another sticker. Without a selection
    // neither handle can be hit.
    m_grip = onTurnHandle(at) ? Grip::Turn : onHandle(at) ? Grip::Corner : Grip::Body;
    if (m_grip != Grip::Body) { // the selected sticker's handle: it keeps its selection
        m_grabbed = true;
        return true;
    }
    const int hit = m_document.stickerAt(at, CircleCoverage::kVisibleAlpha);
    select(hit);
    m_grabbed = hit >= 0;
    // A higher index lies further up: with 1 hit and a locked one at 3 under the pointer, the note
    // is shown. It is also shown when only a locked one is there, as hit is then -1.
    if (m_document.stickerAt(at, CircleCoverage::kVisibleAlpha, true) > hit) {
        m_hint.show(messages::LockedStickerNote, kNoteMs); // a locked one lies over it
    }
    return m_grabbed;
}

QPolygonF StickerControl::outline() const {
    const Sticker* s = current();
    if (!s) {
        return {};
    }
    const QRectF frame = m_document.stickerFrame(*s);
    QTransform turn;
    // The steps apply to a point in reverse order: the centre goes to 0, 0, the turn is made
    // there, and the centre goes back.
    turn.translate(frame.center().x(), frame.center().y());
    turn.rotate(s->place.look.angle);
    turn.translate(-frame.center().x(), -frame.center().y());
    return turn.map(QPolygonF(frame));
}

bool StickerControl::overSelected(QPointF at) const {
    return outline().containsPoint(at, Qt::OddEvenFill);
}

bool StickerControl::onHandle(QPointF at) const {
    const QPolygonF corners = outline();
    return std::any_of(corners.begin(), corners.end(), [at](QPointF corner) {
        // The larger of the two distances counts, so the reach is a square: for a corner at 50, 20
        // a press at 53, 17 hits and one at 54, 20 does not.
        return std::max(std::abs(corner.x() - at.x()), std::abs(corner.y() - at.y())) <=
               kHandleReach;
    });
}

bool StickerControl::onTurnHandle(QPointF at) const {
    const Sticker* s = current();
    return s && QLineF(AvatarRenderer::turnHandleAt(m_document, *s), at).length() <= kTurnReach;
}

void StickerControl::dragStarted() {
    const Sticker* s = current();
    if (!m_grabbed || !s) {
        return;
    }
    // Closes any key run, so that a nudge after the drag takes a new number instead of joining the
    // drag's.
    settle();
    m_dragging = true;
    // The drag is reckoned from this place, not from the last move, so clamping at the box's edge
    // does not pile up.
    m_dragFrom = s->place;
    ++m_run;
}

// The turn as the pointer goes round the sticker's centre from where it was pressed.
IconPlace StickerControl::turnedBy(QPointF to, Qt::KeyboardModifiers modifiers) const {
    const QPointF centre = m_dragFrom.centre;
    const QLineF from(centre, m_pressAt);
    const QLineF now(centre, to);
    IconPlace next = m_dragFrom;
    if (from.length() > 0 && now.length() > 0) {
        // Pressed right of the centre (0) and moved straight below it (270), this adds -270, the
        // same turn as 90 clockwise. On the centre itself a pointer has no direction, and the
        // angle stays.
        next.look.angle += from.angle() - now.angle(); // the lines' angles go anticlockwise
    }
    if (modifiers & Qt::ShiftModifier) {
        // The resulting angle is rounded, not the amount turned: from 10, a turn of 30 gives 40,
        // which becomes 45.
        next.look.angle = std::round(next.look.angle / kTurnSnap) * kTurnSnap;
    }
    return next;
}

// A move follows the pointer; a corner grows or shrinks the sticker about its centre as the
// pointer goes away from it or towards it; the turn handle turns it as the pointer goes round.
void StickerControl::dragged(QPoint by, Qt::KeyboardModifiers modifiers) {
    if (!m_dragging || !current()) {
        return;
    }
    if (m_grip == Grip::Body) {
        change({m_dragFrom.centre + QPointF(by), m_dragFrom.look}, RunKind::Move, m_run);
        return;
    }
    if (m_grip == Grip::Turn) {
        change(turnedBy(m_pressAt + QPointF(by), modifiers), RunKind::Turn, m_run);
        return;
    }
    const QPointF centre = m_dragFrom.centre;
    const qreal from = QLineF(centre, m_pressAt).length();
    const qreal to = QLineF(centre, m_pressAt + QPointF(by)).length();
    IconPlace next = m_dragFrom;
    // Pressed 20 from the centre and now at 30, the scale grows by 1.5. A press on the centre
    // itself leaves it, avoiding a division by zero.
    next.look.scale *= from > 0 ? to / from : 1;
    change(next, RunKind::Scale, m_run);
}

void StickerControl::dragFinished() {
    m_dragging = false;
    m_grabbed = false;
    m_grip = Grip::Body;
}

QPointF StickerControl::keptInBox(QPointF centre) const {
    const QSize box = m_document.boxSize();
    return {std::clamp(centre.x(), 0.0, qreal(box.width())),
            std::clamp(centre.y(), 0.0, qreal(box.height()))};
}

// Drags and key steps alike end here, so the centre and the look's limits are kept in one place.
// It must not call settle(), which would cut the run it belongs to.
bool StickerControl::change(const IconPlace& place, RunKind kind, int run) {
    if (!current()) {
        return false;
    }
    StickerStack next = m_document.stickers();
    next[size_t(m_selected)].place = {keptInBox(place.centre), place.look.limited()};
    m_history.changeStickers(
        next, run, kind == RunKind::Move ? messages::StepMoveSticker : messages::StepStickerLook);
    return true;
}

int StickerControl::openRun(RunKind kind) {
    if (!m_runOpen || kind != m_runKind) {
        m_runOpen = true;
        m_runKind = kind;
        ++m_run;
    }
    // The wait starts anew with each step: presses at 0, 500 and 1200 ms share a number, and one
    // at 2100 ms gets the next.
    m_runTimer.start(kRunMs);
    return m_run;
}

bool StickerControl::nudge(QPoint step) {
    const Sticker* s = current();
    return s && change({s->place.centre + QPointF(step), s->place.look}, RunKind::Move,
                       openRun(RunKind::Move));
}

bool StickerControl::scale(qreal steps, QPointF at) {
    const Sticker* s = current();
    if (!s) {
        return false;
    }
    return change(IconLookControl::scaledAbout(s->place, steps, at), RunKind::Scale,
                  openRun(RunKind::Scale));
}

bool StickerControl::scale(qreal steps) {
    const Sticker* s = current();
    return s && scale(steps, s->place.centre);
}

bool StickerControl::turn(qreal degrees) {
    const Sticker* s = current();
    if (!s) {
        return false;
    }
    IconPlace next = s->place;
    next.look.angle += degrees;
    return change(next, RunKind::Turn, openRun(RunKind::Turn));
}

// Upright, unmirrored and as large as a new sticker, where it is.
bool StickerControl::reset() {
    const Sticker* s = current();
    if (!s) {
        return false;
    }
    settle();
    // Words have no picture to measure, so they take the plain look addText() gives them.
    const IconLook fresh =
        s->text ? IconLook{} : m_document.newStickerPlace(s->picture->image().size()).look;
    return change({s->place.centre, fresh}, RunKind::Scale, ++m_run);
}

bool StickerControl::setOpacity(qreal opacity) {
    if (!current()) {
        return false;
    }
    settle();
    StickerStack next = m_document.stickers();
    next[size_t(m_selected)].opacity = std::clamp(opacity, 0.0, 1.0);
    m_history.changeStickers(next, -1, messages::StepStickerLook);
    return true;
}

bool StickerControl::remove() {
    return current() && removeAt(m_selected);
}

bool StickerControl::removeAt(int index) {
    StickerStack next = m_document.stickers();
    if (index < 0 || index >= int(next.size())) {
        return false;
    }
    settle();
    next.erase(next.begin() + index);
    const bool wasSelected = index == m_selected;
    if (wasSelected) {
        // With no selection the stickersChanged handler does nothing, so selectionChanged is
        // emitted once, after the sticker is gone. Removing a lower sticker instead lets the
        // handler move the index down.
        m_selected = -1; // before the change, which the selection would follow
        m_selectedId = 0;
    }
    m_history.changeStickers(next, -1, messages::StepDeleteSticker);
    if (wasSelected) {
        Q_EMIT selectionChanged(-1);
    }
    return true;
}

bool StickerControl::duplicate() {
    const Sticker* s = current();
    if (!s) {
        return false;
    }
    Sticker copy = *s;
    copy.place.centre = keptInBox(copy.place.centre + QPointF(kCopyOffset, kCopyOffset));
    return push(std::move(copy), messages::StepDuplicateSticker);
}

bool StickerControl::restack(int by) {
    if (!current()) {
        return false;
    }
    const int last = int(m_document.stickers().size()) - 1;
    // At either end the clamp gives the same index, and moveTo() then succeeds without adding a
    // step.
    return moveTo(m_selected, std::clamp(m_selected + by, 0, last));
}

bool StickerControl::changeAt(int index, const Sticker& sticker, const QString& step) {
    StickerStack next = m_document.stickers();
    if (index < 0 || index >= int(next.size())) {
        return false;
    }
    settle();
    next[size_t(index)] = sticker;
    m_history.changeStickers(next, -1, step); // a selection that is hidden or locked goes
    return true;
}

bool StickerControl::setHidden(int index, bool hidden) {
    const StickerStack& all = m_document.stickers();
    if (index < 0 || index >= int(all.size())) {
        return false;
    }
    Sticker s = all[size_t(index)];
    s.hidden = hidden;
    return changeAt(index, s, hidden ? messages::StepHideSticker : messages::StepShowSticker);
}

bool StickerControl::setLocked(int index, bool locked) {
    const StickerStack& all = m_document.stickers();
    if (index < 0 || index >= int(all.size())) {
        return false;
    }
    Sticker s = all[size_t(index)];
    s.locked = locked;
    return changeAt(index, s, locked ? messages::StepLockSticker : messages::StepUnlockSticker);
}

bool StickerControl::moveTo(int from, int to) {
    StickerStack next = m_document.stickers();
    const int n = int(next.size());
    if (from < 0 || from >= n || to < 0 || to >= n) {
        return false;
    }
    if (from == to) {
        return true;
    }
    settle();
    const Sticker moved = next[size_t(from)];
    next.erase(next.begin() + from);
    // The target is the index after the removal: moving A from 0 to 2 in A, B, C, D leaves B, C, D
    // and then gives B, C, A, D.
    next.insert(next.begin() + to, moved);
    m_history.changeStickers(next, -1, messages::StepRestackSticker); // the selection follows
    return true;
}

void StickerControl::settle() {
    m_runOpen = false;
    m_runTimer.stop();
}

} // namespace pelomir
