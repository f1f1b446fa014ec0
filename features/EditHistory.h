#pragma once

#include "platform/skin/ShownPicture.h"

#include <QPoint>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

namespace pelomir {

// One change the user can take back: a control moved, or a picture box's
// picture replaced (what it showed before and after: file bytes and decoded picture).
struct EditStep {
    enum class Kind { Move, Picture };

    Kind kind = Kind::Move;
    QString control;
    QPoint from;
    QPoint to;
    ShownPicture before;
    ShownPicture after;

    static EditStep move(const QString& control, QPoint from, QPoint to);
    static EditStep picture(const QString& box, const ShownPicture& before,
                            const ShownPicture& after);
    bool changesNothing() const;
};

// The steps done and undone, newest last. Past the limit the oldest step is
// forgotten. Picture bytes and decoded pictures are shared, not copied, between
// steps and boxes, so that undo and redo show a picture without decoding it again.
// The pictures the steps hold are kept within a budget in bytes: past it the oldest
// picture steps are forgotten, moves stay. The newest picture step is always kept,
// however large, so that the last picture change can be taken back.
class EditHistory {
public:
    static constexpr int kDefaultLimit = 100;
    static constexpr qsizetype kDefaultBudgetBytes = qsizetype(64) * 1024 * 1024;

    explicit EditHistory(int limit = kDefaultLimit, qsizetype budgetBytes = kDefaultBudgetBytes)
        : m_limit(limit), m_budgetBytes(budgetBytes) {}

    // A step just done; the steps undone before it can no longer be redone.
    // A step that changes nothing is not kept.
    void record(EditStep step);

    // The step to take back, or to do again; nothing when there is none. The
    // caller applies it.
    std::optional<EditStep> undo();
    std::optional<EditStep> redo();

    int undoCount() const { return int(m_done.size()); }
    int redoCount() const { return int(m_undone.size()); }
    // The file bytes and decoded pixels of the pictures the steps hold; a picture shared by
    // several steps counts once.
    qsizetype heldBytes() const;

private:
    void forgetOldPictures();

    int m_limit;
    qsizetype m_budgetBytes;
    std::deque<EditStep> m_done;
    std::vector<EditStep> m_undone;
};

} // namespace pelomir
