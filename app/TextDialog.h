#pragma once

#include "features/StickerText.h"

#include <QDialog>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace pelomir {

class AvatarDocument;
class TextPreview;
class WordsEdit;

// The small editor of 添加文字: the words (typed with any input method, Shift+Enter for a new
// line), their font, size in the avatar's pixels and colour, 加粗, 描边 in a colour of its own,
// 阴影, and how they run (横排, 竖排, 环形文字), with a preview of the avatar as they would
// leave it.
class TextDialog : public QDialog {
    Q_OBJECT
public:
    // editing: the sticker whose words are edited, -1 for new words.
    TextDialog(const AvatarDocument& document, int editing, QWidget* parent);

    // The words as chosen, starting from the edited sticker's, or none when cancelled or left
    // empty.
    static std::optional<StickerText::Choice> ask(QWidget* parent, const AvatarDocument& document,
                                                  int editing);
    StickerText::Choice choice() const;
    void setChoice(const StickerText::Choice& choice);

    WordsEdit* textBox() const { return m_text; }
    QComboBox* fontBox() const { return m_font; }
    QSpinBox* sizeBox() const { return m_size; }
    QCheckBox* boldBox() const { return m_bold; }
    QAbstractButton* swatch(int index) const;
    QAbstractButton* otherColourButton() const { return m_other; }
    QCheckBox* outlineBox() const { return m_outline; }
    QAbstractButton* edgeColourButton() const { return m_edgeButton; }
    QCheckBox* shadowBox() const { return m_shadow; }
    QRadioButton* flowButton(TextFlow flow) const;
    TextPreview* preview() const { return m_preview; }

private:
    QFormLayout* makeForm();
    QWidget* makeColourRow();
    QWidget* makeOutlineRow();
    QWidget* makeFlowRow();
    void chooseSwatch(int index);
    void chooseOtherColour();
    void chooseEdgeColour();
    void showColours();
    void refresh();

    WordsEdit* m_text;
    QComboBox* m_font;
    QSpinBox* m_size;
    QCheckBox* m_bold;
    QList<QToolButton*> m_swatches;
    QAbstractButton* m_other = nullptr;
    QCheckBox* m_outline = nullptr;
    QAbstractButton* m_edgeButton = nullptr;
    QCheckBox* m_shadow;
    QList<QRadioButton*> m_flows;
    QLabel* m_note;
    TextPreview* m_preview;
    QColor m_colour;
    QColor m_edge;
};

} // namespace pelomir
