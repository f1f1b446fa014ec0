/*
 * Carries out and reverses edits by writing saved values into the document. QUndoStack calls
 * redo() on a push, so the push itself applies the new value. A command with an id is offered its
 * successor through mergeWith() after that successor's redo() has run, so merging alters only the
 * stored end value and leaves the document alone.
 */
#include "features/EditCommands.h"

namespace pelomir {

// The before values are read from the document here, so the command must be built while the old
// picture, framing and place are still set.
PictureCommand::PictureCommand(AvatarDocument& document, Layer layer, PictureRef after,
                               std::optional<IconPlace> placeAfter)
    : m_document(document), m_layer(layer), m_before(document.picture(layer)),
      m_after(std::move(after)), m_framingBefore(document.framing()),
      m_placeBefore(document.iconPlace()), m_placeAfter(std::move(placeAfter)) {}

void PictureCommand::undo() {
    if (m_forgotten) {
        return;
    }
    // The old picture returns before its own framing, so that framing is never applied to the
    // newer picture.
    m_document.setPicture(m_layer, m_before);
    if (m_layer == Layer::Avatar) {
        m_document.setFraming(m_framingBefore);
    } else if (m_placeAfter) {
        // Only a step that brought a place puts the old one back; a plain icon change never
        // touched it.
        m_document.setIconPlace(m_placeBefore);
    }
}

void PictureCommand::redo() {
    if (m_forgotten) {
        return;
    }
    if (m_layer == Layer::Avatar) {
        m_document.setFraming({}); // before the picture, so it is never framed for another
    }
    m_document.setPicture(m_layer, m_after);
    if (m_layer == Layer::Icon && m_placeAfter) {
        m_document.setIconPlace(*m_placeAfter);
    }
}

// There is no way back from this. The flag is needed besides the resets: without it undo() and
// redo() would set an empty picture on the layer.
void PictureCommand::forget() {
    m_forgotten = true;
    m_before.reset();
    m_after.reset();
}

IconMoveCommand::IconMoveCommand(AvatarDocument& document, QPoint from, QPoint to, int run)
    : m_document(document), m_from(from), m_to(to), m_run(run) {}

void IconMoveCommand::undo() {
    m_document.setIconPos(m_from);
}

void IconMoveCommand::redo() {
    m_document.setIconPos(m_to);
}

bool IconMoveCommand::mergeWith(const QUndoCommand* other) {
    // The cast holds because QUndoStack offers only commands with the same id(), and each class
    // here has its own kId.
    const auto* move = static_cast<const IconMoveCommand*>(other);
    if (move->m_run != m_run) {
        return false;
    }
    m_to = move->m_to;
    setObsolete(m_to == m_from); // a run that ends where it began is no step
    return true;
}

IconLookCommand::IconLookCommand(AvatarDocument& document, IconPlace before, IconPlace after,
                                 int run)
    : m_document(document), m_before(before), m_after(after), m_run(run) {}

void IconLookCommand::undo() {
    m_document.setIconPlace(m_before);
}

void IconLookCommand::redo() {
    m_document.setIconPlace(m_after);
}

bool IconLookCommand::mergeWith(const QUndoCommand* other) {
    const auto* change = static_cast<const IconLookCommand*>(other);
    if (change->m_run != m_run) {
        return false;
    }
    // Only the end moves on: scale 1 to 1.1 merged with 1.1 to 1.2 becomes 1 to 1.2, so one undo
    // returns to 1. Back at the start, the step is obsolete and the stack deletes it.
    m_after = change->m_after;
    setObsolete(m_after == m_before);
    return true;
}

FramingCommand::FramingCommand(AvatarDocument& document, Framing before, Framing after, int run)
    : m_document(document), m_before(before), m_after(after), m_run(run) {}

void FramingCommand::undo() {
    m_document.setFraming(m_before);
}

void FramingCommand::redo() {
    m_document.setFraming(m_after);
}

bool FramingCommand::mergeWith(const QUndoCommand* other) {
    const auto* change = static_cast<const FramingCommand*>(other);
    if (change->m_run != m_run) {
        return false;
    }
    m_after = change->m_after;
    setObsolete(m_after == m_before);
    return true;
}

} // namespace pelomir
