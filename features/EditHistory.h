#pragma once

#include "features/AvatarDocument.h"

#include <QUndoStack>

namespace pelomir {

// The changes the user can take back, on Qt's undo stack. Past the limit the oldest step is
// forgotten. Pictures are shared, not copied, between steps and the document, so that undo
// and redo show a picture without decoding it again. The pictures the steps hold are kept
// within a budget in bytes: past it the oldest picture steps let go of their pictures and
// are passed over from then on; moves stay. The newest picture step is always kept, however
// large, so that the last picture change can be taken back.
class EditHistory {
public:
    static constexpr int kDefaultLimit = 100;
    static constexpr qsizetype kDefaultBudgetBytes = qsizetype(64) * 1024 * 1024;

    explicit EditHistory(AvatarDocument& document, int limit = kDefaultLimit,
                         qsizetype budgetBytes = kDefaultBudgetBytes);

    // A layer's new picture, as one step; nothing when it is the picture shown.
    void changePicture(Layer layer, PictureRef picture);
    // The icon moved from one place to where it is now (a drag): one step.
    void iconMoved(QPoint from);
    // Moves the icon by step as part of a run of moves that make one step together.
    void nudgeIcon(QPoint step, int run);

    // False when there was nothing to take back or do again.
    bool undo();
    bool redo();

    int undoCount() const;
    int redoCount() const;
    // The pixels of the pictures the steps hold; a picture shared by several steps counts once.
    qsizetype heldBytes() const;
    QUndoStack& stack() { return m_stack; }

private:
    void push(QUndoCommand* command);
    void forgetOldPictures();
    bool passedOver(int index) const;

    AvatarDocument& m_document;
    qsizetype m_budgetBytes;
    int m_drags = 0; // each drag's run number is one of its own, below the arrow runs
    QUndoStack m_stack;
};

} // namespace pelomir
