#pragma once

#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/IconPlacement.h"
#include "features/ImportHandler.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <map>
#include <memory>

class QKeyEvent;
class QMimeData;

namespace pelomir {

class CircleGuide;
class ClipboardReader;
class RunTime;
struct PictureSource;

// Ways of working beyond the window's buttons: pictures imported, dropped on the
// window or pasted from the clipboard, the avatar copied to the clipboard, the icon
// moved with the arrow keys, and undo/redo of icon moves and picture changes.
// While the number box has the focus its keys stay its own (text editing),
// except a paste when the clipboard holds a picture and no text.
class WindowGestures : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoteMs = 2500;
    // How long a paste waits for the clipboard's owner, in all.
    static constexpr int kClipboardWaitMs = 2000;

    WindowGestures(RunTime& runTime, CircleGuide& guide);
    ~WindowGestures() override;

    // Runs a change of the box's picture; when the picture did change, the
    // change becomes a step to take back.
    void changePicture(const QString& box, const std::function<void()>& change);
    // The same for a change that ends later (a download).
    void pictureChangeBegins(const QString& box);
    void pictureChangesEnded();
    // Imports a picture file into the box with the file dialog; the import, once it has
    // ended, becomes a step to take back as any picture change.
    void importPicture(const QString& box);

    void copy();
    // inTextBox: the number box has the keys; the paste is only taken when
    // the clipboard holds a picture and no text. True when taken.
    bool paste(bool inTextBox = false);
    void undo();
    void redo();

    EditHistory& history() { return m_history; }
    IconPlacement& placement() { return m_placement; }
    HintNote& hint() { return m_hint; }
    ImportHandler& importer() { return m_import; }

private:
    bool keyPressed(QKeyEvent* event, bool inTextBox);
    void clipboardGaveNoAnswer();
    bool dropOffered(const QMimeData* data, QPoint windowPos, bool dropped);
    // Marks the box that a dragged picture would go to; none for an empty name.
    void markDropTarget(const QString& box);
    void take(const QString& box, const PictureSource& source);
    void startImport(const QString& box, const std::function<bool()>& start);
    void importEnded();
    void recordPicture(const QString& box, const ShownPicture& before);
    void apply(const EditStep& step, bool forward);

    RunTime& m_runTime;
    EditHistory m_history;
    HintNote m_hint;
    IconPlacement m_placement;
    std::map<QString, ShownPicture> m_before; // boxes whose change ends later
    ImportHandler m_import;
    QString m_importBox; // and what it showed before, while an import runs
    ShownPicture m_importBefore;
    std::unique_ptr<ClipboardReader> m_clipboard;
};

} // namespace pelomir
