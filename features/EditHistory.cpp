#include "features/EditHistory.h"

#include <algorithm>
#include <unordered_set>

namespace pelomir {

namespace {

// Adds what a picture holds to the sum, unless an earlier step shares it.
class HeldPictures {
public:
    void add(const ShownPicture& picture) {
        if (!picture.bytes.isEmpty() && m_bytes.insert(picture.bytes.constData()).second) {
            m_sum += picture.bytes.size();
        }
        const QImage& image = picture.decoded.image;
        if (!image.isNull() && m_images.insert(image.cacheKey()).second) {
            m_sum += image.sizeInBytes();
        }
    }
    void add(const EditStep& step) {
        if (step.kind == EditStep::Kind::Picture) {
            add(step.before);
            add(step.after);
        }
    }
    qsizetype sum() const { return m_sum; }

private:
    std::unordered_set<const char*> m_bytes;
    std::unordered_set<qint64> m_images;
    qsizetype m_sum = 0;
};

// A picture decoded straight from its file keeps no bytes: its pixels tell it apart.
bool samePicture(const ShownPicture& a, const ShownPicture& b) {
    if (a.bytes.isEmpty() && b.bytes.isEmpty()) {
        return a.decoded.image.cacheKey() == b.decoded.image.cacheKey();
    }
    return a.bytes == b.bytes;
}

bool isPicture(const EditStep& step) {
    return step.kind == EditStep::Kind::Picture;
}

} // namespace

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
    return kind == Kind::Move ? from == to : samePicture(before, after);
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
    forgetOldPictures();
}

qsizetype EditHistory::heldBytes() const {
    HeldPictures held;
    for (const EditStep& step : m_done) {
        held.add(step);
    }
    for (const EditStep& step : m_undone) {
        held.add(step);
    }
    return held.sum();
}

void EditHistory::forgetOldPictures() {
    const auto newest = std::find_if(m_done.rbegin(), m_done.rend(), isPicture);
    // The newest picture step by its place (-1: none), one lower with each step forgotten.
    auto newestAt = std::distance(newest, m_done.rend()) - 1;
    while (newestAt > 0 && heldBytes() > m_budgetBytes) {
        const auto end = m_done.begin() + newestAt;
        const auto oldest = std::find_if(m_done.begin(), end, isPicture);
        if (oldest == end) {
            return;
        }
        m_done.erase(oldest);
        --newestAt;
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
