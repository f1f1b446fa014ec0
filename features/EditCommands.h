#pragma once

#include "features/AvatarDocument.h"

#include <QUndoCommand>

namespace pelomir {

// One change of a layer's picture: an import, a paste, a drop or a download.
class PictureCommand : public QUndoCommand {
public:
    PictureCommand(AvatarDocument& document, Layer layer, PictureRef before, PictureRef after);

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

} // namespace pelomir
