#include "features/EditCommands.h"

namespace pelomir {

PictureCommand::PictureCommand(AvatarDocument& document, Layer layer, PictureRef before,
                               PictureRef after)
    : m_document(document), m_layer(layer), m_before(std::move(before)), m_after(std::move(after)) {
}

void PictureCommand::undo() {
    if (!m_forgotten) {
        m_document.setPicture(m_layer, m_before);
    }
}

void PictureCommand::redo() {
    if (!m_forgotten) {
        m_document.setPicture(m_layer, m_after);
    }
}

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
    const auto* move = static_cast<const IconMoveCommand*>(other);
    if (move->m_run != m_run) {
        return false;
    }
    m_to = move->m_to;
    setObsolete(m_to == m_from); // a run that ends where it began is no step
    return true;
}

} // namespace pelomir
