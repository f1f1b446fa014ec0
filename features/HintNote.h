#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace pelomir {

class EditorView;

// Passing notes on the hint line: a note stays for a while, then the line's own text comes
// back. One single-shot timer, idle while no note shows.
class HintNote : public QObject {
    Q_OBJECT
public:
    // The line's text now is its own text.
    explicit HintNote(EditorView& view);

    void show(const QString& note, int milliseconds);
    // The line's own text again, at once.
    void clear();
    // Whether that note shows now.
    bool showing(const QString& note) const;
    bool pending() const { return m_timer.isActive(); }

private:
    EditorView& m_view;
    QString m_own;
    QString m_note;
    QTimer m_timer;
};

} // namespace pelomir
