#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <map>

namespace pelomir {

class Prompts;
class SkinControl;
class SkinWindow;

// Opaque handle of a control's window; 0 is no window.
using WindowHandle = quintptr;

// Message box flags, numbered as the handlers know them.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr int ResultOk = 1;
inline constexpr int ResultCancel = 2;
inline constexpr int ResultYes = 6;
inline constexpr int ResultNo = 7;
} // namespace mb

// The services that the handlers call: control properties by number,
// window handles and messages, files, time, screenshots, message boxes, the
// file dialog and the program's end. Everything runs on the GUI thread.
class RunTime {
public:
    using Clock = std::function<QDateTime()>;

    explicit RunTime(SkinWindow* window, QString runDirectory = programRunDirectory());

    SkinWindow* window() const { return m_window; }

    void registerControl(SkinControl* control);
    // The control of that name; ends the program with the run-time error box
    // when there is none, as no handler can go on without it.
    SkinControl* control(const QString& name) const;
    template <typename T> T* control(const QString& name) const {
        return dynamic_cast<T*>(control(name));
    }

    QVariant readProperty(const QString& name, int id) const;
    bool writeProperty(const QString& name, int id, const QVariant& value);

    WindowHandle windowHandle(const QString& name) const;
    qintptr sendMessage(WindowHandle handle, unsigned message, quintptr wParam, qintptr lParam);

    QString runDirectory() const { return m_runDirectory; }
    void setRunDirectory(const QString& directory) { m_runDirectory = directory; }
    // The program file's directory without a trailing separator.
    static QString runDirectoryOf(const QString& programPath);
    static QString programRunDirectory();

    QDateTime currentTime() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    static QString joinTexts(std::initializer_list<QString> texts);
    static QByteArray readFile(const QString& name);
    static bool writeFile(const QString& name, const QByteArray& bytes);

    // What the window shows inside the control's rectangle, controls over it
    // included and the window's overlays left out, as a 24-bit BMP file;
    // empty for a handle that is no window.
    QByteArray screenshot(WindowHandle handle) const;
    QImage screenImage(WindowHandle handle) const;

    // A modal message box; title "信息：" when none is given. Returns the
    // button pressed (mb::Result*).
    int messageBox(const QString& text, unsigned flags, const QString& title = {}) const;

    // A modal message box without an icon and with buttons of its own; the
    // last one is the default and answers Esc. Returns the index of the
    // button pressed.
    int choiceBox(const QString& text, const QString& title, const QStringList& buttons) const;

    // Opens a folder in the desktop's file manager; false when that failed.
    using FolderOpener = std::function<bool(const QString& folder)>;
    bool openFolder(const QString& folder) const;
    void setFolderOpener(FolderOpener opener) { m_folderOpener = std::move(opener); }

    // The open-file dialog from the settings of the 通用对话框 of that name; true when the
    // user confirmed a file, whose full path then becomes its file name property.
    bool fileDialogOpen(const QString& dialogName);

    // Where message boxes and the file dialog go; the desktop's own dialogs unless set.
    // The run time does not own them; nullptr goes back to the desktop's.
    void setPrompts(Prompts* prompts) { m_prompts = prompts; }
    Prompts& prompts() const;

    // Closes every window without asking and ends the event loop with code.
    void exit(int code);

    // The run-time error box and process end with code -1.
    [[noreturn]] static void fail(const QString& message);
    static QString errorText(const QString& message);

    // Whether a GUI can start at all (on X11/Wayland systems a display must
    // be named); checked before the application object exists.
    static bool displayAvailable();

    // Until the application object exists, a fatal error of the GUI system
    // (no display could be opened) ends the process as fail() would, with the
    // text on standard error.
    static void guardStartup(bool on);

private:
    SkinControl* controlForHandle(WindowHandle handle) const;

    SkinWindow* m_window;
    QString m_runDirectory;
    Clock m_clock;
    Prompts* m_prompts = nullptr;
    FolderOpener m_folderOpener;
    std::map<QString, SkinControl*> m_controls;
};

} // namespace pelomir
