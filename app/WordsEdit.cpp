/*
 * A three-line text field that caps its length and reports its text together with any input method
 * composition still in progress.
 */
#include "app/WordsEdit.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace pelomir {

namespace {

constexpr int kShownLines = 3;

} // namespace

WordsEdit::WordsEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    const int frame = 2 * (frameWidth() + int(document()->documentMargin()));
    setFixedHeight(fontMetrics().lineSpacing() * kShownLines + frame);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Cuts first, so listeners of shownTextChanged() read text already within the limit.
        keepToMost();
        Q_EMIT shownTextChanged();
    });
}

QString WordsEdit::shownText() const {
    QString text = toPlainText();
    // Composing "x" after the "a" of "abc" gives "axbc"; the document itself stays "abc".
    return m_preedit.isEmpty() ? text : text.insert(textCursor().position(), m_preedit);
}

void WordsEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() & Qt::ShiftModifier) {
        textCursor().insertBlock();
        ensureCursorVisible();
        return;
    }
    if (enter) {
        event->ignore(); // the dialog's default button takes it
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void WordsEdit::inputMethodEvent(QInputMethodEvent* event) {
    // The base class goes first, putting committed text into the document before the composition
    // is compared.
    QPlainTextEdit::inputMethodEvent(event);
    if (event->preeditString() != m_preedit) {
        m_preedit = event->preeditString();
        Q_EMIT shownTextChanged();
    }
}

void WordsEdit::keepToMost() {
    const QString text = toPlainText();
    if (text.size() <= kMostCharacters) {
        return;
    }
    {
        // Keeps the cut from raising textChanged again; the scope ends before cutShort(), which
        // must get out.
        const QSignalBlocker quiet(this);
        // The limit counts UTF-16 units. If the last unit kept would be the first half of a pair,
        // as in an emoji, the cut moves one unit earlier and drops the whole character.
        const bool splitsPair = text.at(kMostCharacters - 1).isHighSurrogate();
        QTextCursor cut(document());
        cut.setPosition(kMostCharacters - (splitsPair ? 1 : 0));
        cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    Q_EMIT cutShort();
}

} // namespace pelomir
