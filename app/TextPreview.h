#pragma once

#include "features/StickerText.h"

#include <QWidget>

namespace pelomir {

class AvatarDocument;

// The avatar as the words' editor would leave it, drawn by the renderer that draws every
// output: the words chosen in place of those edited, or new ones in the middle.
class TextPreview : public QWidget {
    Q_OBJECT
public:
    // editing: the sticker whose words are edited, -1 for new words.
    TextPreview(const AvatarDocument& document, int editing, QWidget* parent);

    void setChoice(const StickerText::Choice& choice);
    const StickerText::Choice& choice() const { return m_choice; }
    // The preview's picture at scale (logical pixels of the widget times scale).
    QImage drawn(qreal scale) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AvatarDocument& m_document;
    int m_editing;
    StickerText::Choice m_choice;
    TextRef m_words;
};

} // namespace pelomir
