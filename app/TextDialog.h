#pragma once

#include "features/StickerText.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace pelomir {

// The small editor of 添加文字: the words (typed with any input method), their size in the
// avatar's pixels, a colour and whether they are edged (描边). The font is the window's.
class TextDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextDialog(QWidget* parent);

    // The words as chosen, starting from those given, or none when cancelled or left empty.
    static std::optional<StickerText::Choice> ask(QWidget* parent,
                                                  const std::optional<StickerText::Choice>& from);
    StickerText::Choice choice() const;
    void setChoice(const StickerText::Choice& choice);

    QLineEdit* textBox() const { return m_text; }
    QSpinBox* sizeBox() const { return m_size; }
    QComboBox* colourBox() const { return m_colour; }
    QCheckBox* outlineBox() const { return m_outline; }

private:
    QLineEdit* m_text;
    QSpinBox* m_size;
    QComboBox* m_colour;
    QCheckBox* m_outline;
};

} // namespace pelomir
