#pragma once

#include "features/AvatarDocument.h"
#include "features/DesignContent.h"

#include <QUndoCommand>
#include <optional>
#include <type_traits>
#include <vector>

namespace pelomir {

// A step that holds pictures, which the history's budget may make it let go of: it then
// changes nothing and is passed over.
class PictureHolder {
public:
    virtual ~PictureHolder() = default;
    virtual void forget() = 0;
    virtual bool forgotten() const = 0;
    virtual std::vector<PictureRef> pictures() const = 0;
};

// One change of a layer's picture: an import, a paste, a drop, a download or a built-in icon;
// for the icon also none at all (removed). A new avatar comes framed as Framing::arrivalFor
// says (a square cut unless it is square); a new icon comes at its own place (a built-in
// icon's), or else where a new icon starts, and that place is where the icon's 复位 brings it
// back. Undo brings back the picture before with its framing or the icon's place.
class PictureCommand : public QUndoCommand, public PictureHolder {
public:
    PictureCommand(AvatarDocument& document, Layer layer, PictureRef after,
                   std::optional<IconPlace> placeAfter = std::nullopt);

    void undo() override;
    void redo() override;

    // Lets go of both pictures: the step then changes nothing and is passed over.
    void forget() override;
    bool forgotten() const override { return m_forgotten; }
    std::vector<PictureRef> pictures() const override { return {m_before, m_after}; }
    const PictureRef& before() const { return m_before; }
    const PictureRef& after() const { return m_after; }

private:
    AvatarDocument& m_document;
    Layer m_layer;
    PictureRef m_before;
    PictureRef m_after;
    Framing m_framingBefore;
    IconPlace m_placeBefore;
    IconPlace m_homeBefore;
    IconPlace m_placeAfter; // for an icon
    bool m_forgotten = false;
};

// A change of one of the document's values: the icon's place (a move), its look (size, turn,
// mirror, with its centre when it grows about a point), or the avatar's framing (zoom, pan,
// stretch or crop). The changes of one run (arrow presses, wheel steps or key presses close
// together, one drag) merge into one step; a run that ends where it began is no step.
template <typename Value, void (AvatarDocument::*Set)(Value), int Id>
class ValueCommand : public QUndoCommand {
public:
    using Stored = std::decay_t<Value>;

    ValueCommand(AvatarDocument& document, Stored before, Stored after, int run,
                 const QString& name)
        : m_document(document), m_before(std::move(before)), m_after(std::move(after)), m_run(run) {
        setText(name);
    }

    void undo() override { (m_document.*Set)(m_before); }
    void redo() override { (m_document.*Set)(m_after); }
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* change = static_cast<const ValueCommand*>(other);
        if (change->m_run != m_run) {
            return false;
        }
        m_after = change->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

private:
    AvatarDocument& m_document;
    Stored m_before;
    Stored m_after;
    int m_run;
};

// A change of the stickers: one added, removed, duplicated, moved, scaled, turned or put
// elsewhere in the stack. The changes of one run (a drag, arrow presses, wheel steps) merge
// into one step; a run that ends where it began is no step.
class StickerCommand : public QUndoCommand, public PictureHolder {
public:
    StickerCommand(AvatarDocument& document, StickerStack before, StickerStack after, int run,
                   const QString& name);

    void undo() override;
    void redo() override;
    int id() const override { return 4; }
    bool mergeWith(const QUndoCommand* other) override;

    void forget() override;
    bool forgotten() const override { return m_forgotten; }
    std::vector<PictureRef> pictures() const override;

private:
    AvatarDocument& m_document;
    StickerStack m_before;
    StickerStack m_after;
    int m_run;
    bool m_forgotten = false;
};

// A whole design put in the document's place (a design file opened), as one step.
class DesignCommand : public QUndoCommand, public PictureHolder {
public:
    DesignCommand(AvatarDocument& document, DesignContent after);

    void undo() override;
    void redo() override;

    void forget() override;
    bool forgotten() const override { return m_forgotten; }
    std::vector<PictureRef> pictures() const override;

private:
    AvatarDocument& m_document;
    DesignContent m_before;
    DesignContent m_after;
    bool m_forgotten = false;
};

using IconMoveCommand = ValueCommand<QPoint, &AvatarDocument::setIconPos, 1>;
using IconLookCommand = ValueCommand<const IconPlace&, &AvatarDocument::setIconPlace, 2>;
using FramingCommand = ValueCommand<const Framing&, &AvatarDocument::setFraming, 3>;

} // namespace pelomir
