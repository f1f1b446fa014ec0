#include "features/EditHistory.h"

namespace pelomir {

EditStep EditStep::move(const QString& control, QPoint from, QPoint to) {
    EditStep step;
    step.kind = Kind::Move;
    step.control = control;
    step.from = from;
    step.to = to;
    return step;
}

EditStep EditStep::picture(const QString& box, const ShownPicture& before,
                           const ShownPicture& after) {
    EditStep step;
    step.kind = Kind::Picture;
    step.control = box;
    step.before = before;
    step.after = after;
    return step;
}

bool EditStep::changesNothing() const {
    return kind == Kind::Move ? from == to : before.bytes == after.bytes;
}

void EditHistory::record(EditStep step) {
    if (step.changesNothing() || m_limit <= 0) {
        return;
    }
    m_undone.clear();
    m_done.push_back(std::move(step));
    while (int(m_done.size()) > m_limit) {
        m_done.pop_front();
    }
}

std::optional<EditStep> EditHistory::undo() {
    if (m_done.empty()) {
        return std::nullopt;
    }
    EditStep step = std::move(m_done.back());
    m_done.pop_back();
    m_undone.push_back(step);
    return step;
}

std::optional<EditStep> EditHistory::redo() {
    if (m_undone.empty()) {
        return std::nullopt;
    }
    EditStep step = std::move(m_undone.back());
    m_undone.pop_back();
    m_done.push_back(step);
    return step;
}

} // namespace pelomir
