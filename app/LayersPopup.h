#pragma once

#include <QFrame>
#include <QImage>
#include <map>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pelomir {

class AvatarDocument;
class StickerControl;
struct Sticker;

// The 图层 list, a small popup beside the window: the stack from the top down, the icon as
// the fixed first row and the avatar as the fixed last, each sticker between them with its
// thumbnail, its name, an eye that hides it, a lock and a cross that deletes it. A row
// dragged up or down moves its sticker there. Keys: ↑ / ↓ choose a row, PageUp / PageDown
// (or Ctrl+↑ / Ctrl+↓) move it, H hides or shows it, L locks or unlocks it, Delete deletes
// it, Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) undo and redo, Esc closes. A click on a row selects
// its sticker in the window. Each change is one step; the list follows the document while it
// is open.
class LayersPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kThumbnail = 32;
    static constexpr int kShownRows = 6; // more scroll

    LayersPopup(AvatarDocument& document, StickerControl& stickers, QWidget* parent);
    ~LayersPopup() override;

    // Shows the list beside the window, on the right where the screen has room, else on the
    // left, with the keys on the window's selected sticker or else the topmost.
    void popUp();

    // The rows by stack index (0 the lowest), as shown now.
    int rowCount() const { return int(m_rows.size()); }
    QWidget* row(int index) const;
    QToolButton* eyeButton(int index) const;
    QToolButton* lockButton(int index) const;
    QToolButton* deleteButton(int index) const;
    // The stack index of the row with the keys; -1 for none.
    int current() const;

Q_SIGNALS:
    void undoAsked();
    void redoAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QFrame* frame = nullptr;
        QToolButton* eye = nullptr;
        QToolButton* lock = nullptr;
        QToolButton* remove = nullptr;
        quint64 id = 0;
    };
    struct Thumb {
        QImage image;
        const void* source = nullptr; // the picture or the words drawn
        double angle = 0;
        bool mirrored = false;
        double opacity = 1;
    };

    void rebuild();
    void addRow(QWidget* row);
    QFrame* fixedRow(const QImage& picture, const QString& name);
    Row stickerRow(int index);
    void connectButtons(const Row& row);
    QImage thumbnailOf(const Sticker& sticker);
    void choose(int index);
    void showCurrent();
    // Which list place (0 the top row) a pointer at y over the rows would drop the dragged one
    // into, and marks it.
    int dropPlace(int y);
    void pressed(int index, QPoint at);
    void moved(QPoint at);
    void released();

    AvatarDocument& m_document;
    StickerControl& m_stickers;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_rowsBox = nullptr;
    QFrame* m_dropMark = nullptr;
    std::vector<Row> m_rows; // by stack index
    std::map<quint64, Thumb> m_thumbs;
    quint64 m_currentId = 0;
    int m_dragFrom = -1;
    QPoint m_pressAt;
    int m_dropAt = 0; // the pointer's height over the rows
    bool m_dragging = false;
};

} // namespace pelomir
