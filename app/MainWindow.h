#pragma once

#include "app/StartingPictures.h"
#include "platform/os/RunTime.h"
#include "platform/skin/SkinWindow.h"

#include <memory>
#include <vector>

namespace pelomir {

class DownloadHandler;
class SaveHandler;
class WindowGestures;
struct ControlDescription;
struct WindowDescription;

// The one window of the program, built from its description, with every
// control's events bound to its handler.
class MainWindow {
public:
    ~MainWindow();

    // Builds the window and its controls; nullptr when a control cannot be made.
    static std::unique_ptr<MainWindow> load(const WindowDescription& description);

    SkinWindow* window() const { return m_window.get(); }
    RunTime& runTime() const { return *m_runTime; }
    SkinControl* control(const QString& name) const { return m_runTime->control(name); }

    void show();

    DownloadHandler& downloadHandler() const;
    SaveHandler& saveHandler() const;
    WindowGestures& gestures() const;

private:
    MainWindow() = default;
    bool createControls(const WindowDescription& description);
    SkinControl* createControl(const ControlDescription& d);
    void showPictures(const WindowDescription& description, StartingPictures::Images images);
    void bindEvents();
    void bindShortcuts();
    void setTabOrder();

    std::unique_ptr<SkinWindow> m_window;
    std::unique_ptr<RunTime> m_runTime;
    std::vector<std::unique_ptr<SkinControl>> m_nonVisual;
    struct Handlers;
    std::unique_ptr<Handlers> m_handlers;
};

} // namespace pelomir
