/*
 * Undo steps that each keep the state before and after a change and put one or the other into the
 * document whole. The earlier state is taken from the document or handed in at construction, so
 * undo() does not depend on how the change was made. After forget() a step releases what it held,
 * and its undo() and redo() do nothing.
 */
#include "features/EditCommands.h"

#include "features/Messages.h"

namespace pelomir {

// Must be made before the document changes, as the present picture, framing and icon place are
// captured here as the state to return to. Without placeAfter, the place is worked out from the
// new picture's size, or from an empty size when there is none.
PictureCommand::PictureCommand(AvatarDocument& document, Layer layer, PictureRef after,
                               std::optional<IconPlace> placeAfter)
    : m_document(document), m_layer(layer), m_before(document.picture(layer)),
      m_after(std::move(after)), m_framingBefore(document.framing()),
      m_placeBefore(document.iconPlace()), m_homeBefore(document.iconHome()),
      m_placeAfter(placeAfter
                       ? *placeAfter
                       : document.newIconPlace(m_after ? m_after->image().size() : QSize())) {
    setText(layer == Layer::Avatar ? messages::StepAvatarPicture
            : m_after              ? messages::StepIconPicture
                                   : messages::StepRemoveIcon);
}

void PictureCommand::undo() {
    if (m_forgotten) {
        return;
    }
    m_document.setPicture(m_layer, m_before);
    // Only what belongs to the layer is restored, so undoing an avatar step leaves the icon's
    // place alone.
    if (m_layer == Layer::Avatar) {
        m_document.setFraming(m_framingBefore);
    } else {
        m_document.setIconPlace(m_placeBefore);
        m_document.setIconHome(m_homeBefore);
    }
}

void PictureCommand::redo() {
    if (m_forgotten) {
        return;
    }
    if (m_layer == Layer::Avatar) {
        m_document.setFraming({}); // before the picture, so it is never framed for another
        m_document.setPicture(m_layer, m_after);
        // The picture is dereferenced, so an avatar step needs one; only an icon step may carry
        // null, which removes the icon.
        m_document.setFraming(Framing::arrivalFor(m_after->image().size()));
        return;
    }
    m_document.setPicture(m_layer, m_after);
    m_document.setIconPlace(m_placeAfter);
    // The new place also becomes the icon's home, which is why undo() restores both.
    m_document.setIconHome(m_placeAfter);
}

void PictureCommand::forget() {
    m_forgotten = true;
    m_before.reset();
    m_after.reset();
}

StickerCommand::StickerCommand(AvatarDocument& document, StickerStack before, StickerStack after,
                               int run, const QString& name)
    : m_document(document), m_before(std::move(before)), m_after(std::move(after)), m_run(run) {
    setText(name);
}

void StickerCommand::undo() {
    if (!m_forgotten) {
        m_document.setStickers(m_before);
    }
}

void StickerCommand::redo() {
    if (!m_forgotten) {
        m_document.setStickers(m_after);
    }
}

// QUndoStack offers only commands with the same id(), which the cast relies on. Steps merge when
// run and name both match.
bool StickerCommand::mergeWith(const QUndoCommand* other) {
    const auto* change = static_cast<const StickerCommand*>(other);
    if (change->m_run != m_run || change->text() != text() || m_forgotten) {
        return false;
    }
    // The first before and the latest after are kept: A to B and then B to C becomes A to C. If C
    // equals A, nothing changed in the end and the stack drops the step.
    m_after = change->m_after;
    setObsolete(m_after == m_before);
    return true;
}

void StickerCommand::forget() {
    m_forgotten = true;
    m_before.clear();
    m_after.clear();
}

// Lists one entry for each sticker in each stack, so a picture present before and after appears
// twice.
std::vector<PictureRef> StickerCommand::pictures() const {
    std::vector<PictureRef> held;
    for (const StickerStack* stack : {&m_before, &m_after}) {
        for (const Sticker& s : *stack) {
            held.push_back(s.picture);
        }
    }
    return held;
}

// Captures the document's present content, so it must be made before the opened design is applied.
DesignCommand::DesignCommand(AvatarDocument& document, DesignContent after)
    : m_document(document), m_before(DesignContent::of(document)), m_after(std::move(after)) {
    setText(messages::StepOpenDesign);
}

void DesignCommand::undo() {
    if (!m_forgotten) {
        m_before.applyTo(m_document);
    }
}

void DesignCommand::redo() {
    if (!m_forgotten) {
        m_after.applyTo(m_document);
    }
}

void DesignCommand::forget() {
    m_forgotten = true;
    m_before = {};
    m_after = {};
}

// Pictures of both states, the earlier first, with repeats kept.
std::vector<PictureRef> DesignCommand::pictures() const {
    std::vector<PictureRef> held = m_before.pictures();
    const std::vector<PictureRef> after = m_after.pictures();
    held.insert(held.end(), after.begin(), after.end());
    return held;
}

} // namespace pelomir
