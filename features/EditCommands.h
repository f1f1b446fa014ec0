#pragma once

#include "features/AvatarDocument.h"

#include <QUndoCommand>
#include <optional>

namespace pelomir {

// One change of a layer's picture: an import, a paste, a drop, a download or a built-in icon.
// A new avatar comes stretched, as any picture does until the user frames it; a new icon may
// come with a place of its own (a frame that covers the avatar).
class PictureCommand : public QUndoCommand {
public:
    PictureCommand(AvatarDocument& document, Layer layer, PictureRef after,
                   std::optional<IconPlace> placeAfter = std::nullopt);

    void undo() override;
    void redo() override;

    // Lets go of both pictures: the step then changes nothing and is passed over.
    void forget();
    bool forgotten() const { return m_forgotten; }
    const PictureRef& before() const { return m_before; }
    const PictureRef& after() const { return m_after; }

private:
    AvatarDocument& m_document;
    Layer m_layer;
    PictureRef m_before;
    PictureRef m_after;
    Framing m_framingBefore;
    IconPlace m_placeBefore;
    std::optional<IconPlace> m_placeAfter;
    bool m_forgotten = false;
};

// One move of the icon. The moves of one run (arrow presses close together) merge into one
// step; a drag is a run of its own.
class IconMoveCommand : public QUndoCommand {
public:
    static constexpr int kId = 1;

    IconMoveCommand(AvatarDocument& document, QPoint from, QPoint to, int run);

    void undo() override;
    void redo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    AvatarDocument& m_document;
    QPoint m_from;
    QPoint m_to;
    int m_run;
};

// A change of the icon's size, turn or mirror (with its centre, when it grows about a point).
// The changes of one run (wheel steps or key presses close together) merge into one step.
class IconLookCommand : public QUndoCommand {
public:
    static constexpr int kId = 2;

    IconLookCommand(AvatarDocument& document, IconPlace before, IconPlace after, int run);

    void undo() override;
    void redo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    AvatarDocument& m_document;
    IconPlace m_before;
    IconPlace m_after;
    int m_run;
};

// A change of how the avatar fills its box: zoom, pan, stretch or crop. One run (wheel steps,
// one pan drag) is one step.
class FramingCommand : public QUndoCommand {
public:
    static constexpr int kId = 3;

    FramingCommand(AvatarDocument& document, Framing before, Framing after, int run);

    void undo() override;
    void redo() override;
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    AvatarDocument& m_document;
    Framing m_before;
    Framing m_after;
    int m_run;
};

} // namespace pelomir
