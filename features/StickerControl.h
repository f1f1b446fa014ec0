#pragma once

#include "features/AvatarDocument.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QTimer>
#include <optional>

namespace pelomir {

class EditHistory;
class HintNote;

// The stickers the user adds and changes: which one is selected (for the screen only), and
// each gesture on it as one step in the history: an addition, a drag, a run of arrow presses,
// of wheel steps or key presses of one kind, a removal, a copy, a move in the stack. A
// sticker's centre stays inside the avatar box, so it is never lost.
class StickerControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kRunMs = 800;
    static constexpr int kNoteMs = 4000;
    // How far a copy lies from its original, right and down, in box pixels.
    static constexpr int kCopyOffset = 10;
    // How near a corner handle a press must be, in box pixels either way.
    static constexpr qreal kHandleReach = 3;
    // How near the turn handle's middle a press must be, in box pixels.
    static constexpr qreal kTurnReach = 6;
    // A turn with Shift held goes by this many degrees.
    static constexpr qreal kTurnSnap = 15;

    StickerControl(AvatarDocument& document, HintNote& hint, EditHistory& history);

    // A new sticker over the others, at its own place or else centred in the box (see
    // AvatarDocument::newStickerPlace), selected. False with a message past kMaxStickers.
    bool add(PictureRef picture, std::optional<IconPlace> place = std::nullopt);
    // Words as a new sticker, centred in the box at their own size, selected; or in place of
    // the selected words, where and as they lie.
    bool addText(TextRef text);
    bool replaceText(TextRef text);

    // The selected sticker's index, -1 for none. A hidden or locked sticker is never
    // selected: selecting it selects none.
    int selected() const { return m_selected; }
    void select(int index);
    // Steps through the stickers (Tab, Shift+Tab) from the selected one; past the last or
    // the first, none is selected and it is false, so that the focus moves on.
    bool cycle(int by);
    // The left button went down on the avatar box: on the turn handle of the selected
    // sticker, a drag then turns it; on a corner handle, sizes it; else selects the topmost sticker
    // whose visible pixels are there, or none. True when one was hit, and a drag then moves it.
    bool pressed(QPointF at);
    bool grabbed() const { return m_grabbed; }
    // Whether the point lies on the selected sticker's rectangle, as turned.
    bool overSelected(QPointF at) const;
    bool onHandle(QPointF at) const;
    bool onTurnHandle(QPointF at) const;

    void dragStarted();
    // With Shift, a turn stops at every kTurnSnap degrees.
    void dragged(QPoint by, Qt::KeyboardModifiers modifiers = {});
    void dragFinished();
    bool dragging() const { return m_dragging; }

    // The selected sticker changed as the icon's keys and wheel change the icon.
    bool nudge(QPoint step);
    bool scale(qreal steps, QPointF at);
    bool scale(qreal steps);
    bool turn(qreal degrees);
    bool reset();
    // How opaque the selected sticker is drawn, from 0 (not at all) to 1.
    bool setOpacity(qreal opacity);
    bool remove();
    bool duplicate();
    // Up (towards the top) by a positive step in the stack.
    bool restack(int by);

    // Any sticker by its index, as the layers' list changes it, each a step of its own.
    bool setHidden(int index, bool hidden);
    bool setLocked(int index, bool locked);
    bool removeAt(int index);
    // From one place in the stack to another, the others closing up.
    bool moveTo(int from, int to);
    // Stickers from elsewhere (a design file) with ids of this control's own.
    StickerStack adopted(StickerStack stickers);

    // Ends a run now: the next change starts a step of its own.
    void settle();

Q_SIGNALS:
    void selectionChanged(int index);

private:
    enum class RunKind { Move, Scale, Turn };
    // What a drag holds: the sticker, a corner handle or the turn handle.
    enum class Grip { Body, Corner, Turn };

    const Sticker* current() const;
    // The selected sticker's rectangle as turned; empty for none.
    QPolygonF outline() const;
    bool push(Sticker sticker, const QString& step);
    bool changeAt(int index, const Sticker& sticker, const QString& step);
    IconPlace turnedBy(QPointF to, Qt::KeyboardModifiers modifiers) const;
    int indexOf(quint64 id) const;
    int openRun(RunKind kind);
    bool change(const IconPlace& place, RunKind kind, int run);
    QPointF keptInBox(QPointF centre) const;

    AvatarDocument& m_document;
    HintNote& m_hint;
    EditHistory& m_history;
    int m_selected = -1;
    quint64 m_selectedId = 0;
    quint64 m_lastId = 0;
    bool m_grabbed = false;
    bool m_dragging = false;
    Grip m_grip = Grip::Body;
    QPointF m_pressAt;
    IconPlace m_dragFrom;
    bool m_runOpen = false;
    RunKind m_runKind = RunKind::Move;
    int m_run = 0;
    QTimer m_runTimer;
};

} // namespace pelomir
