#pragma once

#include "features/AvatarDocument.h"
#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/IconPlacement.h"
#include "features/ImportHandler.h"

#include <QObject>
#include <QPoint>
#include <Qt>
#include <memory>

class QMimeData;

namespace pelomir {

class ClipboardReader;
class EditorView;
class Prompts;
struct PictureSource;

// The edits beyond the window's buttons: pictures imported, dropped on the window or pasted
// from the clipboard, the avatar copied to the clipboard, the icon moved with the arrow keys
// or dragged, and undo/redo of all of these. While the number box has the focus its keys stay
// its own (text editing), except a paste when the clipboard holds a picture and no text.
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

    // A key pressed in the window; inTextBox: the number box has the keys. True when taken.
    bool keyPressed(int key, Qt::KeyboardModifiers modifiers, bool inTextBox);
    // Data dragged over the window at a window point, or dropped there. True when taken, or,
    // while only dragged over, when it would be.
    bool dropOffered(const QMimeData* data, QPoint windowPos, bool dropped);
    void dragEnded();

    void copy();
    // inTextBox: the paste is only taken when the clipboard holds a picture and no text.
    bool paste(bool inTextBox = false);
    void undo();
    void redo();

    EditHistory& history() { return m_history; }
    IconPlacement& placement() { return m_placement; }
    HintNote& hint() { return m_hint; }
    ImportHandler& importer() { return m_import; }

private:
    void clipboardGaveNoAnswer();
    void take(Layer layer, const PictureSource& source);

    AvatarDocument& m_document;
    EditorView& m_view;
    Prompts& m_prompts;
    EditHistory m_history;
    HintNote m_hint;
    IconPlacement m_placement;
    ImportHandler m_import;
    std::unique_ptr<ClipboardReader> m_clipboard;
};

} // namespace pelomir
