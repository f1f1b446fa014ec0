#pragma once

#include <QFrame>
#include <vector>

class QToolButton;

namespace pelomir {

struct GalleryIcon;

// The small gallery of built-in icons: a grid of buttons, each icon drawn at 48 pixels with
// its name as tool tip and accessible name. The arrow keys move between them, Enter or Space
// chooses, Esc closes; a click outside closes it too.
class GalleryPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kIconPixels = 48;
    static constexpr int kColumns = 4;

    GalleryPopup(const std::vector<GalleryIcon>& icons, QWidget* parent);

    // Shows the popup with its top-left corner at a global point, kept on the screen.
    void popUp(QPoint globalPos);
    int count() const { return int(m_buttons.size()); }
    QToolButton* button(int index) const { return m_buttons.at(size_t(index)); }

Q_SIGNALS:
    // The index of the icon chosen; the popup has closed.
    void chosen(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveFocus(int by);
    int focusedIndex() const;

    std::vector<QToolButton*> m_buttons;
};

} // namespace pelomir
