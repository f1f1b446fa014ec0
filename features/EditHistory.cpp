/*
 * Turns each change into a command on the undo stack; push() runs the command's redo() at once,
 * and that is what changes the document. Commands with equal run numbers may merge, and loneRun()
 * hands out numbers that never match for steps meant to stand alone. When a step brings pictures
 * in, forgetOldPictures() may empty older picture steps. Those stay on the stack, so indices do
 * not shift, and undo, redo, the names and the counts skip them through passedOver().
 */
#include "features/EditHistory.h"

#include "features/EditCommands.h"
#include "features/Messages.h"

#include <unordered_set>

namespace pelomir {

namespace {

// A cross-cast between two unrelated bases of the same command; it gives null for moves, looks and
// framings, which hold no pictures.
const PictureHolder* pictureStep(const QUndoCommand* command) {
    return dynamic_cast<const PictureHolder*>(command);
}

} // namespace

EditHistory::EditHistory(AvatarDocument& document, int limit, qsizetype budgetBytes)
    : m_document(document), m_budgetBytes(budgetBytes) {
    // Qt accepts a new limit only while the stack is empty, so it is set here, before any push.
    m_stack.setUndoLimit(limit);
}

void EditHistory::changePicture(Layer layer, PictureRef picture,
                                std::optional<IconPlace> iconPlace) {
    // Pictures are compared by pointer, so the same image decoded again makes a new step. A null
    // picture is ignored; taking the icon away goes through removeIcon().
    if (picture && picture != m_document.picture(layer)) {
        m_stack.push(
            new PictureCommand(m_document, layer, std::move(picture), std::move(iconPlace)));
        forgetOldPictures(); // only a picture step brings pictures in
    }
}

void EditHistory::changeFraming(const Framing& framing, int run) {
    // Compared after limiting, so a zoom already at its limit adds no empty step.
    const Framing limited = m_document.limited(framing);
    if (!(limited == m_document.framing())) {
        m_stack.push(new FramingCommand(m_document, m_document.framing(), limited, loneRun(run),
                                        messages::StepFraming));
    }
}

void EditHistory::changeIconPlace(const IconPlace& place, int run) {
    const IconPlace limited{place.centre, place.look.limited()};
    if (!(limited == m_document.iconPlace())) {
        m_stack.push(new IconLookCommand(m_document, m_document.iconPlace(), limited, loneRun(run),
                                         messages::StepIconLook));
    }
}

void EditHistory::iconMoved(QPoint from) {
    const QPoint to = m_document.iconPos();
    if (to != from) {
        // The icon is already at its new place, so the redo() that push() runs sets the same
        // position again. loneRun(-1) gives -2, then -3 and so on, which keeps two drags in a row
        // from merging.
        m_stack.push(
            new IconMoveCommand(m_document, from, to, loneRun(-1), messages::StepMoveIcon));
    }
}

void EditHistory::nudgeIcon(QPoint step, int run) {
    const QPoint from = m_document.iconPos();
    // Within one run, a step of (1, 0) followed by (-1, 0) merges into a move that ends where it
    // began, and the stack then drops it.
    m_stack.push(new IconMoveCommand(m_document, from, from + step, run, messages::StepMoveIcon));
}

void EditHistory::changeStickers(const StickerStack& stickers, int run, const QString& name) {
    const StickerStack& now = m_document.stickers();
    if (stickers == now) {
        return;
    }
    // Worked out before the push, which changes the document's stack and with it what now may
    // refer to. Moving, restacking or removing stickers brings in no picture, so only a longer
    // stack calls for a budget check.
    const bool newPictures = stickers.size() > now.size();
    m_stack.push(new StickerCommand(m_document, now, stickers, loneRun(run), name));
    if (newPictures) {
        forgetOldPictures();
    }
}

void EditHistory::openDesign(const DesignContent& content) {
    m_stack.push(new DesignCommand(m_document, content));
    forgetOldPictures();
}

void EditHistory::removeIcon() {
    if (m_document.picture(Layer::Icon)) {
        m_stack.push(new PictureCommand(m_document, Layer::Icon, nullptr));
    }
}

QString EditHistory::undoName() const {
    // The stack's index is the number of steps done, so the next one to undo is index - 1. With
    // index 3 and step 2 forgotten, the name is that of step 1.
    for (int i = m_stack.index() - 1; i >= 0; --i) {
        if (!passedOver(i)) {
            return m_stack.command(i)->text();
        }
    }
    return {};
}

QString EditHistory::redoName() const {
    for (int i = m_stack.index(); i < m_stack.count(); ++i) {
        if (!passedOver(i)) {
            return m_stack.command(i)->text();
        }
    }
    return {};
}

bool EditHistory::passedOver(int index) const {
    const PictureHolder* step = pictureStep(m_stack.command(index));
    return step && step->forgotten();
}

bool EditHistory::undo() {
    while (m_stack.canUndo()) {
        // Asked before undoing, because undo() lowers the index. A forgotten step is still undone
        // to get past it; if only such steps remain, the loop reaches the bottom and returns
        // false.
        const bool skip = passedOver(m_stack.index() - 1);
        m_stack.undo();
        if (!skip) {
            return true;
        }
    }
    return false;
}

bool EditHistory::redo() {
    while (m_stack.canRedo()) {
        const bool skip = passedOver(m_stack.index());
        m_stack.redo();
        if (!skip) {
            return true;
        }
    }
    return false;
}

int EditHistory::undoCount() const {
    int n = 0;
    for (int i = 0; i < m_stack.index(); ++i) {
        n += passedOver(i) ? 0 : 1;
    }
    return n;
}

int EditHistory::redoCount() const {
    int n = 0;
    for (int i = m_stack.index(); i < m_stack.count(); ++i) {
        n += passedOver(i) ? 0 : 1;
    }
    return n;
}

qsizetype EditHistory::heldBytes() const {
    return bytesFromEach().front();
}

// Sums from the newest step back, charging a shared picture to the newest step that holds it. If
// step 0 holds A (10 MB) and step 1 holds A and B (5 MB), the result is 15, 15, 0: forgetting step
// 0 would free nothing.
std::vector<qsizetype> EditHistory::bytesFromEach() const {
    std::vector<qsizetype> from(std::size_t(m_stack.count()) + 1, 0);
    std::unordered_set<const HeldPicture*> seen;
    for (int i = m_stack.count() - 1; i >= 0; --i) {
        qsizetype sum = from[std::size_t(i) + 1];
        if (const PictureHolder* step = pictureStep(m_stack.command(i))) {
            for (const PictureRef& picture : step->pictures()) {
                if (picture && seen.insert(picture.get()).second) {
                    sum += picture->heldBytes();
                }
            }
        }
        from[std::size_t(i)] = sum;
    }
    return from;
}

// Lets go of the pictures of the oldest steps, as few as bring the rest within the budget, or
// as few as free the most. Steps whose pictures newer ones hold as well free nothing (the
// stickers on screen are in every newer sticker step), so they stay undoable.
void EditHistory::forgetOldPictures() {
    // The search below stops at this step, so the newest picture step is never forgotten. Without
    // any picture step it is -1 and the loop does not run.
    int newest = m_stack.count() - 1;
    while (newest >= 0 && !pictureStep(m_stack.command(newest))) {
        --newest;
    }
    const std::vector<qsizetype> from = bytesFromEach();
    qsizetype least = from.front();
    if (least <= m_budgetBytes) {
        return;
    }
    int keepFrom = 0;
    for (int first = 1; first <= newest; ++first) {
        const qsizetype left = from[std::size_t(first)];
        // Strictly less, so steps that free nothing are not given up for nothing. With a budget of
        // 64 MB and sums of 100, 100, 70, 60, 30, 0, keepFrom goes to 2, then 3, and steps 0 to 2
        // let go. With 200, 150, 150, 0 it stays at 1, since giving up step 1 gains nothing.
        if (left < least) {
            least = left;
            keepFrom = first;
        }
        if (left <= m_budgetBytes) {
            break;
        }
    }
    for (int i = 0; i < keepFrom; ++i) {
        // The stack hands out const pointers, but the commands were created non-const, so casting
        // that away is well defined. Steps without pictures are left as they are.
        if (auto* step = const_cast<PictureHolder*>(pictureStep(m_stack.command(i)))) {
            step->forget();
        }
    }
}

} // namespace pelomir
