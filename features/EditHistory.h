#pragma once

#include "features/AvatarDocument.h"
#include "features/DesignContent.h"

#include <QUndoStack>
#include <optional>
#include <vector>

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

    // A layer's new picture, as one step; nothing when it is the picture shown. A new icon
    // may come with a place of its own (a built-in icon's); else it comes where a new icon
    // starts (AvatarDocument::newIconPlace).
    void changePicture(Layer layer, PictureRef picture,
                       std::optional<IconPlace> iconPlace = std::nullopt);
    // The avatar's framing, or the icon's look and centre, changed as part of a run of
    // changes that make one step together (the same run number); a run of -1 is a step alone.
    void changeFraming(const Framing& framing, int run);
    void changeIconPlace(const IconPlace& place, int run);
    // The icon moved from one place to where it is now (a drag): one step.
    void iconMoved(QPoint from);
    // Moves the icon by step as part of a run of moves that make one step together.
    void nudgeIcon(QPoint step, int run);

    // The stickers as they are to be, as a step named so, or part of a run of changes of that
    // name (the same run number; -1 is a step alone); nothing when they are as shown.
    void changeStickers(const StickerStack& stickers, int run, const QString& name);

    // A whole design in place of what the document holds, as one step.
    void openDesign(const DesignContent& content);

    // The icon taken away, as one step; nothing when there is none.
    void removeIcon();

    // False when there was nothing to take back or do again.
    bool undo();
    bool redo();

    // The name of the step undo() or redo() would take, empty for none.
    QString undoName() const;
    QString redoName() const;
    int undoCount() const;
    int redoCount() const;
    // The pixels of the pictures the steps hold (the icon's, the avatar's and the stickers');
    // a picture shared by several steps counts once.
    qsizetype heldBytes() const;
    QUndoStack& stack() { return m_stack; }

private:
    void forgetOldPictures();
    // For each step, the pixels of the pictures that it and the steps after it hold; one
    // more entry (0) for the end.
    std::vector<qsizetype> bytesFromEach() const;
    bool passedOver(int index) const;

    int loneRun(int run) { return run == -1 ? --m_lastLoneRun : run; }

    AvatarDocument& m_document;
    qsizetype m_budgetBytes;
    int m_lastLoneRun = -1; // runs of single steps count down from here, never merging
    QUndoStack m_stack;
};

} // namespace pelomir
