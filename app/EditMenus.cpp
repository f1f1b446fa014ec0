/*
 * Turns wheel, mouse and menu input on the window's picture boxes into calls on the edit
 * controller and its framing, icon look and sticker controls. bind() connects the input; wheel
 * turns and menu requests first pass through reachedAt(), which decides whether the icon or the
 * avatar beneath it is meant. Menus and popups are built on first request and then reused, so
 * showLooks() brings names, marks and enabled states up to date from the document and the history
 * before a menu opens. The dialogs and gallery choices end in the same editor calls.
 */
#include "app/EditMenus.h"

#include "app/GalleryIcons.h"
#include "app/GalleryPopup.h"
#include "app/LayersPopup.h"
#include "app/TextDialog.h"
#include "app/WindowControls.h"
#include "features/AvatarRenderer.h"
#include "features/BatchMessages.h"
#include "features/CircleCoverage.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"

#include <QActionGroup>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QWheelEvent>

namespace pelomir {

namespace {

// Wheel notches, positive away from the user; a sideways wheel (Shift on some systems) too.
qreal notchesOf(const QWheelEvent* event) {
    // Qt reports eighths of a degree and a usual wheel notch is 15 degrees, so 120 is one notch.
    // Dividing by 120.0 keeps the fractions that finer devices send: a delta of 30 gives 0.25.
    const QPoint delta = event->angleDelta();
    return (delta.y() != 0 ? delta.y() : delta.x()) / 120.0;
}

} // namespace

// Keeps references only, so the controls, the editor and the document have to outlive this object.
// Input does nothing here until bind() has run.
EditMenus::EditMenus(const WindowControls& controls, EditController& editor,
                     AvatarDocument& document)
    : m_c(controls), m_editor(editor), m_document(document) {}

// The two menus are children of the window, which deletes them, so there is nothing to free here.
EditMenus::~EditMenus() = default;

QMenu& EditMenus::avatarMenu() {
    if (!m_avatarMenu) {
        buildAvatarMenu();
    }
    return *m_avatarMenu;
}

QMenu& EditMenus::iconMenu() {
    if (!m_iconMenu) {
        buildIconMenu();
    }
    return *m_iconMenu;
}

// Both signals carry an index into galleryIcons(); the flag passed to choose() is what separates a
// new icon from a new sticker.
GalleryPopup& EditMenus::gallery() {
    if (!m_gallery) {
        m_gallery = new GalleryPopup(galleryIcons(), m_c.window);
        connect(m_gallery, &GalleryPopup::chosen, this, [this](int i) { choose(i, false); });
        connect(m_gallery, &GalleryPopup::chosenAsSticker, this,
                [this](int i) { choose(i, true); });
    }
    return *m_gallery;
}

LayersPopup& EditMenus::layers() {
    if (!m_layers) {
        m_layers = new LayersPopup(m_document, m_editor.stickers(), m_c.window);
        connect(m_layers, &LayersPopup::undoAsked, &m_editor, &EditController::undo);
        connect(m_layers, &LayersPopup::redoAsked, &m_editor, &EditController::redo);
    }
    return *m_layers;
}

// settle() runs before layers(), so that even a list built by this very call starts from settled
// stickers.
void EditMenus::openLayers() {
    m_editor.stickers().settle();
    layers().popUp();
}

// Only a point on the icon that also lies inside the avatar's box is in question; for anything
// else the control comes back unchanged. The point is then tested against the icon's own pixels.
SkinControl* EditMenus::reachedAt(SkinControl* control, QPoint windowPos) const {
    if (control != m_c.icon || !m_c.avatar->geometry().contains(windowPos)) {
        return control;
    }
    // The icon layer is rendered for each such query, so this is meant for single events such as a
    // wheel turn or a right click, not for a tight loop.
    const QImage shown =
        AvatarRenderer::layer(m_document, Layer::Icon, 1, AvatarRenderer::Use::Once);
    const QPoint at = windowPos - m_c.icon->pos();
    // valid() has to come first, because pixel() must not be asked for a point outside the image.
    // Such a point counts as the icon's. With the icon box at (30, 40), the window point (50, 70)
    // tests pixel (20, 30).
    const bool clear = shown.valid(at) && qAlpha(shown.pixel(at)) < CircleCoverage::kVisibleAlpha;
    return clear ? m_c.avatar : control;
}

// Call this once: a second call would add the connections again, and one drag step would then move
// things twice.
void EditMenus::bind() {
    SkinWindow* w = m_c.window;
    w->setWheelHandler([this](SkinControl* over, QPoint at, const QWheelEvent* event) {
        SkinControl* control = reachedAt(over, at);
        const bool icon = control == m_c.icon;
        // False tells the window that the wheel was not used here.
        if (!icon && control != m_c.avatar) {
            return false;
        }
        // The point is measured from the avatar's corner even when the icon is turned, the same
        // origin that stickerAt() is given in openMenu().
        return m_editor.wheelTurned(icon ? Layer::Icon : Layer::Avatar, at - m_c.avatar->pos(),
                                    notchesOf(event), event->modifiers());
    });
    w->setMenuHandler(
        [this](SkinControl* control, QPoint at) { return openMenu(reachedAt(control, at), at); });
    // The lambdas below capture these references and run long after bind() has returned; they stay
    // bound to the objects the editor handed out, not to the local names.
    FramingControl& framing = m_editor.framing();
    StickerControl& stickers = m_editor.stickers();
    // A press selects the sticker under the pointer, or none; on the icon, none.
    connect(m_c.avatar, &SkinPicture::pressed, &stickers, &StickerControl::pressed);
    connect(m_c.icon, &SkinPicture::pressed, &stickers, [&stickers] { stickers.select(-1); });
    // A double-click on words opens their editor, once the click has ended.
    connect(m_c.avatar, &SkinPicture::doubleClicked, this, [this](QPoint at) {
        // The index is found now, but the queued call runs later, when the stack may have changed,
        // so editText() checks it again. It also ignores the negative index of a miss.
        const int hit = m_document.stickerAt(at, CircleCoverage::kVisibleAlpha);
        QMetaObject::invokeMethod(
            this, [this, hit] { editText(hit); }, Qt::QueuedConnection);
    });
    // A drag that starts on a sticker moves it; else a framed avatar follows the drag, and a
    // stretched one stays.
    connect(m_c.avatar, &SkinPicture::dragStarted, &framing, [this, &framing, &stickers] {
        // A grabbed sticker wins over panning. Without one, panning needs both a cropped avatar
        // and a window that is not being moved; otherwise neither control is told of a start.
        if (stickers.grabbed()) {
            stickers.dragStarted();
        } else if (m_document.framing().cropped && !m_c.window->moving()) {
            framing.panStarted();
        }
    });
    connect(m_c.avatar, &SkinPicture::dragged, &framing, [&framing, &stickers](QPoint by) {
        if (stickers.dragging()) { // the keys held as the pointer last moved
            stickers.dragged(by, QGuiApplication::keyboardModifiers());
        } else {
            // This also receives the steps of a drag for which panStarted() was not called above,
            // such as one on a stretched avatar.
            framing.panned(by);
        }
    });
    connect(m_c.avatar, &SkinPicture::dragFinished, &framing, [&framing, &stickers] {
        // Both controls hear of the end whichever of them had the drag, so each has to accept a
        // finish without a start.
        stickers.dragFinished();
        framing.panFinished();
    });
}

// Entries without keys pass an empty sequence. The explicit visibility is needed because some
// platforms leave shortcuts out of context menus. The menu owns the returned action, so callers
// keep plain pointers for later updates.
QAction* EditMenus::add(QMenu& menu, const QString& text, const QKeySequence& keys,
                        std::function<void()> triggered) {
    QAction* action = menu.addAction(text);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
    }
    connect(action, &QAction::triggered, this, std::move(triggered));
    return action;
}

// 撤销 / 重做 and 复制 / 粘贴 at the top, with the keys that do the same; a paste goes onto the
// menu's own box.
EditMenus::Shared EditMenus::addEditing(QMenu& menu, Layer onto) {
    // removeIcon is still null in the record returned here. showLooks() uses it wherever undo is
    // set, so a menu that calls addEditing() has to call addRemoveIcon() on the same record too.
    Shared shared;
    shared.undo = add(menu, messages::MenuUndo, QKeySequence(Qt::CTRL | Qt::Key_Z),
                      [this] { m_editor.undo(); });
    shared.redo = add(menu, messages::MenuRedo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                      [this] { m_editor.redo(); });
    menu.addSeparator();
    add(menu, messages::MenuCopy, QKeySequence(Qt::CTRL | Qt::Key_C), [this] { m_editor.copy(); });
    add(menu, messages::MenuPaste, QKeySequence(Qt::CTRL | Qt::Key_V),
        [this, onto] { m_editor.paste(false, onto); });
    menu.addSeparator();
    return shared;
}

// Separate from addEditing() because the entry sits further down in the menu; it completes the
// record that function began.
void EditMenus::addRemoveIcon(QMenu& menu, Shared& shared) {
    shared.removeIcon = add(menu, messages::MenuRemoveIcon, {}, [this] { m_editor.removeIcon(); });
}

// 添加贴纸… and 粘贴为贴纸 in both menus; the avatar's also carries the selected sticker's.
void EditMenus::addStickerEntries(QMenu& menu) {
    add(menu, messages::MenuAddSticker, kAddStickerKeys, [this] { m_editor.importSticker(); });
    add(menu, messages::MenuPasteSticker, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
        [this] { m_editor.pasteSticker(); });
    add(menu, messages::MenuAddText, kAddTextKeys, [this] { addText(); });
    add(menu, messages::MenuLayers, kLayersKeys, [this] { openLayers(); });
    // Tells the menus apart by address, which works only because buildAvatarMenu() stores its
    // pointer before it adds entries. An icon menu made first meets a null pointer here and
    // returns as well.
    if (&menu != m_avatarMenu) {
        return;
    }
    StickerControl& stickers = m_editor.stickers();
    menu.addSeparator();
    // A braced list is evaluated from left to right, so the order written here is the order in the
    // menu. showLooks() enables the whole list only while a sticker is selected.
    m_stickerActions = {
        add(menu, messages::MenuDuplicateSticker, QKeySequence(Qt::CTRL | Qt::Key_D),
            [&stickers] { stickers.duplicate(); }),
        add(menu, messages::MenuRaiseSticker, QKeySequence(Qt::Key_PageUp),
            [&stickers] { stickers.restack(1); }),
        add(menu, messages::MenuLowerSticker, QKeySequence(Qt::Key_PageDown),
            [&stickers] { stickers.restack(-1); }),
        add(menu, messages::MenuDeleteSticker, QKeySequence(Qt::Key_Delete),
            [&stickers] { stickers.remove(); }),
    };
    m_opacity = menu.addMenu(messages::MenuStickerOpacity);
    auto* levels = new QActionGroup(m_opacity);
    // The percent is kept twice: divided by 100 for the sticker (75 becomes 0.75) and as the
    // action's data, which showLooks() compares to find the level to mark. The group is exclusive,
    // so at most one level is checked.
    for (const int percent : {100, 75, 50, 25}) {
        QAction* level = add(*m_opacity, QStringLiteral("%1%").arg(percent), {},
                             [&stickers, percent] { stickers.setOpacity(percent / 100.0); });
        level->setCheckable(true);
        level->setData(percent);
        levels->addAction(level);
    }
    // The action that stands for the submenu joins the list, so the whole submenu is greyed out
    // without a selection.
    m_stickerActions.push_back(m_opacity->menuAction());
}

void EditMenus::buildAvatarMenu() {
    // The member has to be set before any entries are added, since addStickerEntries() compares
    // against it.
    m_avatarMenu = new QMenu(m_c.window);
    m_avatarMenu->setObjectName(QStringLiteral("头像菜单"));
    m_shared[0] = addEditing(*m_avatarMenu, Layer::Avatar);
    FramingControl& framing = m_editor.framing();
    m_stretch = add(*m_avatarMenu, messages::MenuStretch, {}, [&framing] { framing.stretch(); });
    m_crop = add(*m_avatarMenu, messages::MenuCropSquare, {}, [&framing] { framing.crop(); });
    // Groups are exclusive by default, so choosing one mode clears the mark of the other.
    auto* modes = new QActionGroup(m_avatarMenu);
    for (QAction* mode : {m_stretch, m_crop}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    QAction* reset = add(*m_avatarMenu, messages::MenuReset, {}, [&framing] { framing.reset(); });
    m_framingActions = {m_stretch, m_crop, reset};
    m_avatarMenu->addSeparator();
    addStickerEntries(*m_avatarMenu);
    m_avatarMenu->addSeparator();
    addRemoveIcon(*m_avatarMenu, m_shared[0]);
    add(*m_avatarMenu, messages::MenuExportHd, kExportKeys, [this] { m_editor.requestExport(); });
    add(*m_avatarMenu, messages::MenuBatch, {}, [this] { Q_EMIT batchRequested(); });
    m_avatarMenu->addSeparator();
    add(*m_avatarMenu, messages::MenuSaveDesign, kSaveDesignKeys,
        [this] { m_editor.requestSaveDesign(); });
    add(*m_avatarMenu, messages::MenuOpenDesign, kOpenDesignKeys,
        [this] { m_editor.requestOpenDesign(); });
}

void EditMenus::buildIconMenu() {
    m_iconMenu = new QMenu(m_c.window);
    m_iconMenu->setObjectName(QStringLiteral("图标菜单"));
    m_shared[1] = addEditing(*m_iconMenu, Layer::Icon);
    IconLookControl& look = m_editor.iconLook();
    // The lambdas below outlive this function, so they copy the step; a negative angle turns left.
    const qreal turn = IconLookControl::kTurnStep;
    add(*m_iconMenu, messages::MenuZoomIn, QKeySequence(Qt::Key_Plus), [&look] { look.scale(1); });
    add(*m_iconMenu, messages::MenuZoomOut, QKeySequence(Qt::Key_Minus),
        [&look] { look.scale(-1); });
    add(*m_iconMenu, messages::MenuTurnLeft, QKeySequence(Qt::Key_BracketLeft),
        [&look, turn] { look.turn(-turn); });
    add(*m_iconMenu, messages::MenuTurnRight, QKeySequence(Qt::Key_BracketRight),
        [&look, turn] { look.turn(turn); });
    // One group for the icon's look, so that the menu still fits below the icon.
    m_flip = add(*m_iconMenu, messages::MenuFlip, {}, [&look] { look.flip(); });
    // The lambda reaches the action through this because the member is assigned only after add()
    // returns. Qt switches the check mark before it emits triggered, so isChecked() already gives
    // the new state.
    m_keepAspect = add(*m_iconMenu, messages::MenuKeepAspect, {},
                       [this, &look] { look.setKeepAspect(m_keepAspect->isChecked()); });
    add(*m_iconMenu, messages::MenuReset, {}, [&look] { look.reset(); });
    m_iconMenu->addSeparator();
    addStickerEntries(*m_iconMenu);
    addRemoveIcon(*m_iconMenu, m_shared[1]);
    // Chosen from the menu there is no pointer position to use, so the gallery opens at the lower
    // left corner of the icon's box.
    add(*m_iconMenu, messages::MenuGallery, {},
        [this] { openGallery(m_c.icon->geometry().bottomLeft()); });
    for (QAction* toggle : {m_flip, m_keepAspect}) {
        toggle->setCheckable(true);
    }
}

// The menus' marks show the document as it is when they open.
void EditMenus::showLooks() {
    // A menu that has not been built has null action pointers, so each block is entered only once
    // its menu exists.
    if (m_avatarMenu) {
        m_stretch->setChecked(!m_document.framing().cropped);
        m_crop->setChecked(m_document.framing().cropped);
        for (QAction* a : m_framingActions) {
            a->setEnabled(bool(m_document.picture(Layer::Avatar)));
        }
        const int selected = m_editor.stickers().selected();
        for (QAction* a : m_stickerActions) {
            a->setEnabled(selected >= 0);
        }
        // Without a selection the index is negative and must not reach the stack; 0 stands in,
        // which matches no level. An opacity of 0.5 marks 50%, while 0.6 gives 60 and leaves all
        // four unmarked.
        const int percent =
            selected < 0 ? 0 : qRound(m_document.stickers()[size_t(selected)].opacity * 100);
        for (QAction* level : m_opacity->actions()) {
            level->setChecked(level->data().toInt() == percent);
        }
    }
    if (m_iconMenu) {
        m_flip->setChecked(m_document.iconPlace().look.mirrored);
        m_keepAspect->setChecked(m_document.iconPlace().look.keepAspect);
    }
    const EditHistory& history = m_editor.history();
    const QString undo = history.undoName();
    const QString redo = history.redoName();
    for (const Shared& shared : m_shared) {
        if (!shared.undo) {
            continue; // that menu is not made yet
        }
        // The text is built from the fixed label each time, so that step names do not pile up from
        // one opening to the next. An empty name means there is no such step: the plain label
        // stays and the entry is disabled.
        shared.undo->setText(messages::MenuUndo + undo);
        shared.undo->setEnabled(!undo.isEmpty());
        shared.redo->setText(messages::MenuRedo + redo);
        shared.redo->setEnabled(!redo.isEmpty());
        shared.removeIcon->setEnabled(bool(m_document.picture(Layer::Icon)));
    }
}

// Expects a control already resolved by reachedAt(). The import button is tested first, so its
// gallery opens even while the window is moving, whereas the picture menus do not.
bool EditMenus::openMenu(SkinControl* control, QPoint windowPos) {
    const QPoint global = m_c.window->mapToGlobal(windowPos);
    if (control == m_c.iconImport) {
        openGallery(windowPos);
        return true;
    }
    if ((control != m_c.avatar && control != m_c.icon) || m_c.window->moving()) {
        return false;
    }
    QMenu* menu = control == m_c.avatar ? &avatarMenu() : &iconMenu();
    if (control == m_c.avatar) { // the sticker under the pointer is the one the menu is for
        const QPointF at = windowPos - m_c.avatar->pos();
        // Selecting comes before showLooks(), so that the entries are enabled and marked for this
        // sticker. A right click beside all stickers keeps the current selection, unlike a press,
        // which clears it.
        if (const int hit = m_document.stickerAt(at, CircleCoverage::kVisibleAlpha); hit >= 0) {
            m_editor.stickers().select(hit);
        }
    }
    // The look is settled first, so that showLooks() reads its final state. popup() returns at
    // once, so the function ends while the menu is still open.
    m_editor.iconLook().settle();
    showLooks();
    menu->popup(global);
    return true;
}

// Takes a point in window coordinates and converts it, because the popup is placed on the screen.
void EditMenus::openGallery(QPoint windowPos) {
    gallery().popUp(m_c.window->mapToGlobal(windowPos));
}

// The index -1 asks for new words rather than those of an existing sticker. When the dialog gives
// nothing back, the document is left alone.
void EditMenus::addText() {
    if (const std::optional<StickerText::Choice> words =
            TextDialog::ask(m_c.window, m_document, -1)) {
        m_editor.addText(*words);
    }
}

// Does nothing for an index outside the stack or for a sticker that is a picture, so a
// double-click anywhere on the avatar can be passed on unchecked.
void EditMenus::editText(int sticker) {
    const StickerStack& all = m_document.stickers();
    if (sticker < 0 || sticker >= int(all.size()) || !all[size_t(sticker)].text) {
        return;
    }
    // Kept in a local, so that the comparison after the dialog uses the words as they were before
    // it opened.
    const TextRef was = all[size_t(sticker)].text;
    const std::optional<StickerText::Choice> words =
        TextDialog::ask(m_c.window, m_document, sticker);
    // Unchanged words are dropped, so confirming the dialog without an edit does not touch the
    // sticker. replaceText() takes no index, which is why the sticker is selected just before it.
    if (words && *words != was->choice()) {
        m_editor.stickers().select(sticker);
        m_editor.stickers().replaceText(StickerText::make(*words));
    }
}

// A resource that cannot be opened yields empty bytes, and these are still passed to the editor.
// Either way the icon's spot goes along with them.
void EditMenus::choose(int index, bool asSticker) {
    const GalleryIcon& icon = galleryIcons().at(size_t(index));
    QFile file(icon.resource);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (asSticker) {
        m_editor.addBuiltInSticker(bytes, icon.spot);
    } else {
        m_editor.chooseIcon(bytes, icon.spot);
    }
}

} // namespace pelomir
