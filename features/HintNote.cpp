#include "features/HintNote.h"

#include "platform/skin/SkinLabel.h"

namespace pelomir {

HintNote::HintNote(SkinLabel& label) : m_label(label), m_own(label.text()) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HintNote::clear);
}

void HintNote::show(const QString& note, int milliseconds) {
    m_note = note;
    m_label.setText(note);
    m_timer.start(milliseconds);
}

void HintNote::clear() {
    m_timer.stop();
    m_note.clear();
    m_label.setText(m_own);
}

bool HintNote::showing(const QString& note) const {
    return !m_note.isEmpty() && m_note == note;
}

} // namespace pelomir
