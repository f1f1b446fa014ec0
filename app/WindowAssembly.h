#pragma once

#include "app/WindowControls.h"
#include "app/WindowView.h"
#include "features/AvatarDocument.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace pelomir {

class AnimationClock;
class BatchDialog;
class DesignHandler;
class DownloadHandler;
class EditController;
class EditMenus;
class ExportHandler;
class Prompts;
class SaveHandler;
class SkinControl;
struct ControlDescription;
struct WindowDescription;

// Builds the one window of the program from its description and wires it up: the controls
// show the document through the renderer, and their clicks, keys, drops and drags go to the
// handlers, which change the document.
class WindowAssembly {
public:
    ~WindowAssembly();

    // Builds the window and its controls; nullptr when a control cannot be made.
    static std::unique_ptr<WindowAssembly> load(const WindowDescription& description);

    SkinWindow* window() const { return m_c.window; }
    const WindowControls& controls() const { return m_c; }
    AvatarDocument& document() const { return *m_document; }
    WindowView& view() { return m_view; }

    DownloadHandler& download() const;
    SaveHandler& save() const;
    EditController& editor() const;
    // The HD export, for the shortcut and the avatar's context menu.
    ExportHandler& exporter() const;
    // Plays the avatar's animation.
    AnimationClock& clock() const;
    DesignHandler& design() const;
    // The picture boxes' wheel, menus and the gallery of built-in icons.
    EditMenus& menus() const { return *m_menus; }
    // 批量制作…: the batch window, opened, or raised when it is open.
    BatchDialog* openBatch();

    // Where message boxes and the file dialog go; the desktop's own unless set. Not owned;
    // nullptr goes back to the desktop's.
    void setPrompts(Prompts* prompts);

    void show();

private:
    WindowAssembly();
    bool createControls(const WindowDescription& description);
    SkinControl* createControl(const ControlDescription& d);
    void createDocument(const WindowDescription& description);
    void bindButtons();
    void bindDesign();
    void bindDocument();
    void bindWindow();
    void bindAddressDrops();
    void bindShortcuts();
    void setTabOrder();
    void fetch();

    std::unique_ptr<SkinWindow> m_window;
    WindowControls m_c;
    WindowView m_view{m_c};
    std::unique_ptr<AvatarDocument> m_document;
    std::vector<std::unique_ptr<SkinControl>> m_nonVisual;
    struct Handlers;
    std::unique_ptr<Handlers> m_handlers;
    std::unique_ptr<EditMenus> m_menus;
    QPointer<BatchDialog> m_batch;
};

} // namespace pelomir
