#pragma once

#include <QFrame>
#include <QImage>
#include <QStringList>
#include <vector>

class QToolButton;

namespace pelomir {

class GalleryThumbnails;
struct GalleryIcon;

// The small gallery of built-in icons: a grid of buttons, each icon drawn at 48 pixels with
// its name as tool tip and accessible name. The arrow keys move between them, Enter or Space
// chooses, Esc closes; a click outside closes it too. With Shift, a click or Enter adds the
// icon as a sticker instead of putting it in the icon's place. It shows at once; the pictures fill
// in as workers decode them, at the pixels of the screen it opens on.
class GalleryPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kIconPixels = 48;
    static constexpr int kColumns = 4;

    GalleryPopup(const std::vector<GalleryIcon>& icons, QWidget* parent);
    ~GalleryPopup() override;

    // Shows the popup with its top-left corner at a global point, kept on the screen.
    void popUp(QPoint globalPos);
    int count() const { return int(m_buttons.size()); }
    QToolButton* button(int index) const { return m_buttons.at(size_t(index)); }
    // Buttons whose picture has arrived.
    int shownCount() const { return m_shown; }

Q_SIGNALS:
    // The index of the icon chosen; the popup has closed.
    void chosen(int index);
    // The same, Shift held: the icon is to be a new sticker.
    void chosenAsSticker(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveFocus(int by);
    int focusedIndex() const;
    void loadPictures(qreal ratio);
    void showPicture(int index, QImage image);

    std::vector<QToolButton*> m_buttons;
    QStringList m_resources;
    GalleryThumbnails* m_thumbnails = nullptr;
    int m_pixels = 0; // the side the pictures are decoded at, in device pixels
    int m_shown = 0;
    bool m_shiftHeld = false; // by the press or key that clicks a button
};

} // namespace pelomir
