/*
 * Turns wheel steps, drags and menu choices into new Framing values, which change() passes to the
 * history with a run number and shows with the guide. Wheel steps share one number while m_runOpen
 * holds, a drag takes its own at the press, and menu choices pass -1. One single-shot timer,
 * m_linger, ends a wheel run and hides the guide, except while a drag is on.
 */
#include "features/FramingControl.h"

#include "features/AvatarDocument.h"
#include "features/EditHistory.h"
#include "features/EditorView.h"
#include "features/HintNote.h"
#include "features/Messages.h"

#include <algorithm>
#include <cmath>

namespace pelomir {

namespace {

constexpr int kNoteMs = 4000;

QSizeF pictureSize(const AvatarDocument& document) {
    const PictureRef& picture = document.picture(Layer::Avatar);
    return picture ? QSizeF(picture->image().size()) : QSizeF();
}

// The framing zoomed by a factor, the picture point under the box point staying put.
Framing zoomedAbout(const Framing& from, qreal factor, QPointF inBox, QSizeF picture) {
    const qreal before = from.side(picture);
    Framing to = from;
    to.zoom = std::clamp(from.zoom * factor, 1.0, Framing::kMaxZoom);
    const qreal after = to.side(picture);
    const auto axis = [&](qreal centre, qreal u, qreal length) {
        // Finds the picture pixel under the pointer, then solves for the centre that keeps it
        // there. With length 1000, centre 0.5, u 0.25 and a side going from 800 to 640, pointed is
        // 300 and the new centre is 0.46.
        const qreal pointed = centre * length - before / 2 + u * before;
        return (pointed - u * after + after / 2) / length;
    };
    to.centre = QPointF(axis(from.centre.x(), inBox.x(), picture.width()),
                        axis(from.centre.y(), inBox.y(), picture.height()));
    return to;
}

} // namespace

FramingControl::FramingControl(AvatarDocument& document, EditorView& view, HintNote& hint,
                               EditHistory& history)
    : m_document(document), m_view(view), m_hint(hint), m_history(history) {
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &FramingControl::lingerEnded);
}

bool FramingControl::zoom(qreal steps, QPointF at) {
    const QSizeF picture = pictureSize(m_document);
    // Zero steps change nothing and open no run, yet still report whether there is an avatar.
    if (picture.isEmpty() || steps == 0) {
        return !picture.isEmpty();
    }
    const Framing now = m_document.framing();
    // A stretched picture gets this centred cut whichever way the wheel turned; steps and at count
    // only once it is cropped.
    Framing next{true, 1, QPointF(0.5, 0.5)};
    if (now.cropped) {
        const QSizeF box = m_document.boxSize();
        const QPointF inBox(at.x() / box.width(), at.y() / box.height());
        next = zoomedAbout(now, std::pow(kStepFactor, steps), inBox, picture);
    }
    change(next, openRun());
    return true;
}

void FramingControl::panStarted() {
    // Closing the wheel run here makes a wheel step after the drag take a new number instead of
    // joining the drag's.
    settle();
    m_panning = true;
    m_panFrom = m_document.framing();
    ++m_run;
    m_linger.stop();
}

void FramingControl::panned(QPoint by) {
    const QSizeF picture = pictureSize(m_document);
    if (!m_panning || !m_panFrom.cropped || picture.isEmpty()) {
        return;
    }
    // The picture moves with the pointer: the cut the other way.
    const qreal side = m_panFrom.side(picture);
    const QSizeF box = m_document.boxSize();
    // Starts from the framing at the press because by is the whole distance since then, so
    // repeated calls don't add up. With a side of 500 over a box 250 wide, 10 box pixels are 20
    // picture pixels.
    Framing next = m_panFrom;
    next.centre -= QPointF(by.x() * side / box.width() / picture.width(),
                           by.y() * side / box.height() / picture.height());
    change(next, m_run);
}

void FramingControl::panFinished() {
    if (m_panning) {
        m_panning = false;
        m_linger.start(kLingerMs);
    }
}

void FramingControl::stretch() {
    Framing next = m_document.framing();
    next.cropped = false;
    change(next, -1);
}

void FramingControl::crop() {
    Framing next = m_document.framing();
    next.cropped = true;
    change(next, -1);
}

void FramingControl::reset() {
    change(Framing::arrivalFor(pictureSize(m_document).toSize()), -1);
}

void FramingControl::settle() {
    m_runOpen = false;
}

int FramingControl::openRun() {
    if (!m_runOpen) {
        m_runOpen = true;
        ++m_run;
        m_hint.show(messages::FramingNote, kNoteMs);
    }
    m_linger.start(kLingerMs);
    return m_run;
}

void FramingControl::change(const Framing& framing, int run) {
    if (!m_document.picture(Layer::Avatar)) {
        return;
    }
    m_history.changeFraming(framing, run);
    m_view.showGuide(true);
    // Menu choices need the timer started here; wheel steps have already restarted it in
    // openRun(), and a drag leaves it to panFinished().
    if (!m_panning && !m_linger.isActive()) {
        m_linger.start(kLingerMs);
    }
}

void FramingControl::lingerEnded() {
    settle();
    if (!m_panning) {
        m_view.showGuide(false);
    }
}

} // namespace pelomir
