#pragma once

#include "features/AvatarDocument.h"
#include "features/EditHistory.h"
#include "features/FramingControl.h"
#include "features/HintNote.h"
#include "features/IconLookControl.h"
#include "features/IconPlacement.h"
#include "features/IconSpot.h"
#include "features/ImportHandler.h"
#include "features/StickerControl.h"

#include <QObject>
#include <QPoint>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QByteArray;
class QMimeData;
class QUrl;

namespace pelomir {

class ClipboardReader;
class EditorView;
class Prompts;
struct KeyGesture;
struct PictureSource;

// The edits beyond the window's buttons: pictures imported, dropped on the window or pasted
// from the clipboard, the avatar copied to the clipboard, the icon moved with the arrow keys
// or dragged, scaled and turned, the avatar framed, built-in icons chosen, stickers and words
// added and changed (StickerControl), and undo/redo of all of these. While the number box has the
// focus its keys stay its own (text editing), except a paste when the clipboard holds a picture and
// no text.
class EditController : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoteMs = 2500;
    // How long a paste waits for the clipboard's owner, in all.
    static constexpr int kClipboardWaitMs = 2000;

    EditController(AvatarDocument& document, EditorView& view, Prompts& prompts);
    ~EditController() override;

    // Imports a picture file into the layer through the file dialog; once it has ended, the
    // import is a step to take back.
    void importPicture(Layer layer);
    // A layer's new picture from elsewhere (a download), as one step.
    void changePicture(Layer layer, PictureRef picture);

    // A built-in icon (PNG bytes) replaces the icon, as one step, placed and sized by its spot
    // whatever the icon before it looked like. False when the picture cannot be shown.
    bool chooseIcon(const QByteArray& png, const IconSpot& spot);
    // A new sticker over the avatar, centred and selected (see StickerControl::add): a
    // picture from elsewhere; a built-in icon at its spot; a picture file through the file
    // dialog (添加贴纸…, Ctrl+Shift+T); the clipboard's picture (Ctrl+Shift+V).
    bool addSticker(PictureRef picture);
    bool addBuiltInSticker(const QByteArray& png, const IconSpot& spot);
    void importSticker();
    bool pasteSticker();
    // Words as a new sticker (添加文字, Ctrl+T), centred and selected.
    bool addText(const StickerText::Choice& choice);
    // The HD export was asked for (the avatar's menu, Ctrl+Shift+S).
    void requestExport() { Q_EMIT exportRequested(); }
    // 保存作品 / 打开作品 were asked for (the avatar's menu, their keys).
    void requestSaveDesign() { Q_EMIT saveDesignRequested(); }
    void requestOpenDesign() { Q_EMIT openDesignRequested(); }
    // A design read from a file in place of the document, as one step, nothing selected.
    void openDesign(DesignContent content);

    // The wheel turned over a layer by steps (positive away from the user), the pointer at a
    // point in box coordinates: the avatar zooms; the icon scales, or turns with Shift (by 1
    // degree a step with Ctrl too). True when taken.
    bool wheelTurned(Layer layer, QPointF at, qreal steps, Qt::KeyboardModifiers modifiers);

    // A key pressed in the window; inTextBox: the number box has the keys. True when taken.
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers, bool inTextBox);
    // Data dragged over the window at a window point, or dropped there. True when taken, or,
    // while only dragged over, when it would be. With Shift held it becomes a new sticker.
    bool dropOffered(const QMimeData* data, QPoint windowPos, bool dropped,
                     Qt::KeyboardModifiers modifiers = {});
    void dragEnded();

    void copy();
    // inTextBox: the paste is only taken when the clipboard holds a picture and no text.
    // The picture goes onto the layer given, or else onto the one under the pointer.
    bool paste(bool inTextBox = false, std::optional<Layer> onto = std::nullopt);
    // The icon taken away, as one step: the avatar then shows alone.
    void removeIcon();
    void undo();
    void redo();

    EditHistory& history() { return m_history; }
    IconPlacement& placement() { return m_placement; }
    FramingControl& framing() { return m_framing; }
    IconLookControl& iconLook() { return m_look; }
    StickerControl& stickers() { return m_stickers; }
    HintNote& hint() { return m_hint; }
    ImportHandler& importer() { return m_import; }

Q_SIGNALS:
    void exportRequested();
    void saveDesignRequested();
    void openDesignRequested();
    // A drop or paste offered only a picture's web address, for that layer.
    void addressOffered(Layer layer, const QUrl& address);

private:
    void settle();
    void clipboardGaveNoAnswer();
    void take(Layer layer, const PictureSource& source, bool dropped, bool asSticker = false);
    bool stickerKey(const KeyGesture& gesture);
    void windowKey(const KeyGesture& gesture);
    void imported(Layer layer, PictureRef picture);
    // Runs start with the import it begins bringing a sticker; start's result.
    bool intakeSticker(const std::function<bool()>& start);
    // A built-in icon's picture, decoded once for all the stickers that show it.
    PictureRef builtInPicture(const QByteArray& png);

    AvatarDocument& m_document;
    EditorView& m_view;
    Prompts& m_prompts;
    EditHistory m_history;
    HintNote m_hint;
    IconPlacement m_placement;
    FramingControl m_framing;
    IconLookControl m_look;
    StickerControl m_stickers;
    ImportHandler m_import;
    struct Several {
        bool dropped = false;
        int listed = 0;
    };
    std::optional<Several> m_several; // of the import under way, a list's files
    bool m_stickerIntake = false;     // the import under way brings a sticker
    std::vector<std::pair<QByteArray, std::weak_ptr<const HeldPicture>>> m_builtIn;
    std::unique_ptr<ClipboardReader> m_clipboard;
};

} // namespace pelomir
