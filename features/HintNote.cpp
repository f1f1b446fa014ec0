/*
 * Puts passing notes on the hint line: show() sets the text and restarts the timer, whose timeout
 * runs clear() to bring back the text read at construction.
 */
#include "features/HintNote.h"

#include "features/EditorView.h"

namespace pelomir {

HintNote::HintNote(EditorView& view) : m_view(view), m_own(view.hintText()) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HintNote::clear);
}

// A new note replaces the one showing and gets its full time.
void HintNote::show(const QString& note, int milliseconds) {
    m_note = note;
    m_view.setHintText(note);
    m_timer.start(milliseconds);
}

void HintNote::clear() {
    m_timer.stop();
    m_note.clear();
    m_view.setHintText(m_own);
}

bool HintNote::showing(const QString& note) const {
    return !m_note.isEmpty() && m_note == note;
}

} // namespace pelomir
