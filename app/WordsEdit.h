#pragma once

#include <QPlainTextEdit>

namespace pelomir {

// The box the words are typed in: Enter is the dialog's (it accepts), Shift+Enter starts a
// new line, Tab goes on to the next choice. An input method's pre-edit text shows in it where
// it will land, as in any text box, and shownText() has it there too.
class WordsEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMostCharacters = 100;

    explicit WordsEdit(QWidget* parent);

    // The words with the input method's pre-edit text at the cursor, where it will land.
    QString shownText() const;
    QString preedit() const { return m_preedit; }

Q_SIGNALS:
    // The words or the pre-edit text changed.
    void shownTextChanged();
    // Typing went past kMostCharacters, and what was past it was left out.
    void cutShort();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void keepToMost();

    QString m_preedit;
};

} // namespace pelomir
