#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace pelomir {

class SkinLabel;

// Passing notes in the hint label: a note stays for a while, then the label's
// own text comes back. One single-shot timer, idle while no note shows.
class HintNote : public QObject {
    Q_OBJECT
public:
    // The label's text now is its own text.
    explicit HintNote(SkinLabel& label);

    void show(const QString& note, int milliseconds);
    // The label's own text again, at once.
    void clear();
    // Whether that note shows now.
    bool showing(const QString& note) const;
    bool pending() const { return m_timer.isActive(); }

private:
    SkinLabel& m_label;
    QString m_own;
    QString m_note;
    QTimer m_timer;
};

} // namespace pelomir
