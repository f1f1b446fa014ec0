#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace pelomir {

class AvatarDocument;
enum class Layer;
class EditController;
class GalleryPopup;
class LayersPopup;
class SkinControl;
struct WindowControls;

// The picture boxes' wheel, drag and menus: the wheel over the avatar zooms it and a drag pans
// it once framed; the wheel over the icon scales or turns it. The right button, the menu key
// or Shift+F10 opens the box's menu; on 导入DIY图标 it opens the gallery of built-in icons. A
// press on the avatar selects the sticker under the pointer, and a drag from there moves it.
// Where the icon shows nothing, the wheel and the right button reach the avatar below it.
// The menus and the gallery are made the first time they are asked for, not with the window.
class EditMenus : public QObject {
    Q_OBJECT
public:
    // Keys the menus show that the window also takes wherever the focus is.
    static constexpr QKeyCombination kExportKeys = Qt::CTRL | Qt::SHIFT | Qt::Key_S;
    static constexpr QKeyCombination kAddStickerKeys = Qt::CTRL | Qt::SHIFT | Qt::Key_T;
    static constexpr QKeyCombination kAddTextKeys = Qt::CTRL | Qt::Key_T;
    static constexpr QKeyCombination kLayersKeys = Qt::CTRL | Qt::Key_L;
    static constexpr QKeyCombination kSaveDesignKeys = Qt::CTRL | Qt::ALT | Qt::Key_S;
    static constexpr QKeyCombination kOpenDesignKeys = Qt::CTRL | Qt::ALT | Qt::Key_O;

    EditMenus(const WindowControls& controls, EditController& editor, AvatarDocument& document);
    ~EditMenus() override;

    // Sets the window's wheel and menu handlers and follows the avatar's drags.
    void bind();

    // Opens the menu of a control (or the gallery) at a window point; false for none.
    bool openMenu(SkinControl* control, QPoint windowPos);
    void openGallery(QPoint windowPos);
    // 添加文字 (Ctrl+T): the words' editor, then the words as a new sticker; a double-click
    // on words opens it for them, and what it gives replaces them.
    void addText();
    void editText(int sticker);
    // 图层… (Ctrl+L): the layers' list beside the window.
    void openLayers();

    QMenu& avatarMenu();
    QMenu& iconMenu();
    GalleryPopup& gallery();
    bool galleryMade() const { return m_gallery != nullptr; }
    LayersPopup& layers();

Q_SIGNALS:
    // 批量制作… was chosen.
    void batchRequested();

private:
    // The entries both menus carry, named and enabled as the history and the icon stand.
    struct Shared {
        QAction* undo = nullptr;
        QAction* redo = nullptr;
        QAction* removeIcon = nullptr;
    };

    // The control the pointer reaches at a window point: the avatar where the icon over it
    // shows nothing there (the open middle of a frame).
    SkinControl* reachedAt(SkinControl* control, QPoint windowPos) const;
    void buildAvatarMenu();
    void buildIconMenu();
    void showLooks();
    Shared addEditing(QMenu& menu, Layer onto);
    void addRemoveIcon(QMenu& menu, Shared& shared);
    void addStickerEntries(QMenu& menu);
    void choose(int index, bool asSticker);
    QAction* add(QMenu& menu, const QString& text, const QKeySequence& keys,
                 std::function<void()> triggered);

    const WindowControls& m_c;
    EditController& m_editor;
    AvatarDocument& m_document;
    QMenu* m_avatarMenu = nullptr;
    QMenu* m_iconMenu = nullptr;
    GalleryPopup* m_gallery = nullptr;
    LayersPopup* m_layers = nullptr;
    std::vector<QAction*> m_framingActions; // of no use without an avatar
    std::vector<QAction*> m_stickerActions; // of use with a sticker selected
    QMenu* m_opacity = nullptr;             // the selected sticker's, marked
    QAction* m_stretch = nullptr;
    QAction* m_crop = nullptr;
    QAction* m_flip = nullptr;
    QAction* m_keepAspect = nullptr;
    std::array<Shared, 2> m_shared; // the avatar's menu, the icon's
};

} // namespace pelomir
