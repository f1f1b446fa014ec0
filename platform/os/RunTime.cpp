/*
 * Gives a program its runtime services: controls looked up by name or handle, files, screenshots,
 * prompts and the ways to end. Controls must be registered before use, because an unknown name
 * ends the process through fail(), while an unknown handle only yields null, 0 or an empty image.
 * The clock, the prompts and the folder opener can each be replaced; where none is set, the
 * desktop's own is used. guardStartup() brackets the start-up phase, during which a fatal Qt
 * message is reported in this runtime's own words.
 */
#include "platform/os/RunTime.h"

#include "platform/imaging/BmpEncoder.h"
#include "platform/os/PropertyIds.h"
#include "platform/skin/FileDialogControl.h"
#include "platform/skin/SkinControl.h"
#include "platform/skin/SkinWindow.h"
#include "platform/ui/DesktopPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QUrl>
#include <cstdio>
#include <cstdlib>

namespace pelomir {

RunTime::RunTime(SkinWindow* window, QString runDirectory)
    : m_window(window), m_runDirectory(std::move(runDirectory)) {}

void RunTime::registerControl(SkinControl* control) {
    // A second control of the same name replaces the first in the table.
    m_controls[control->name()] = control;
}

SkinControl* RunTime::control(const QString& name) const {
    const auto it = m_controls.find(name);
    if (it == m_controls.end()) {
        // fail() exits the process, so the end iterator is never dereferenced below.
        fail(QStringLiteral("控件不存在：%1").arg(name));
    }
    return it->second;
}

QVariant RunTime::readProperty(const QString& name, int id) const {
    return control(name)->property(id);
}

bool RunTime::writeProperty(const QString& name, int id, const QVariant& value) {
    return control(name)->setProperty(id, value);
}

WindowHandle RunTime::windowHandle(const QString& name) const {
    // A handle is simply the control's address as a number.
    return reinterpret_cast<WindowHandle>(control(name));
}

SkinControl* RunTime::controlForHandle(WindowHandle handle) const {
    // Compares addresses and never dereferences the handle, so a stale or made-up number finds
    // nothing unless it equals a registered control's address.
    for (const auto& [name, c] : m_controls) {
        if (reinterpret_cast<WindowHandle>(c) == handle) {
            return c;
        }
    }
    return nullptr;
}

qintptr RunTime::sendMessage(WindowHandle handle, unsigned message, quintptr wParam, qintptr) {
    SkinControl* c = controlForHandle(handle);
    if (!c || !m_window) {
        return 0;
    }
    // The one message acted on: a press reported as on the caption starts a window move from this
    // control. Anything else is ignored, and the result is 0 either way.
    if (message == msg::NonClientLeftButtonDown && wParam == msg::HitCaption) {
        m_window->beginMove(c);
    }
    return 0;
}

QString RunTime::runDirectoryOf(const QString& programPath) {
    const QString native = QDir::toNativeSeparators(programPath);
    const qsizetype cut = native.lastIndexOf(QDir::separator());
    return cut < 0 ? QString() : native.left(cut);
}

QString RunTime::programRunDirectory() {
    return runDirectoryOf(QCoreApplication::applicationFilePath());
}

QDateTime RunTime::currentTime() const {
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // Drops the milliseconds, so 12:00:00.750 becomes 12:00:00.000 and times compare by whole
    // seconds.
    return now.addMSecs(-now.time().msec());
}

QString RunTime::joinTexts(std::initializer_list<QString> texts) {
    QString joined;
    for (const QString& t : texts) {
        joined += t;
    }
    return joined;
}

// An empty result can mean no name, a file that did not open or an empty file; callers cannot tell
// them apart.
QByteArray RunTime::readFile(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

bool RunTime::writeFile(const QString& name, const QByteArray& bytes) {
    if (name.isEmpty()) {
        return false;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool written = file.write(bytes) == bytes.size();
    // Flushes even after a short write; success needs both, since buffered bytes can still fail on
    // their way out.
    return file.flush() && written;
}

QImage RunTime::screenImage(WindowHandle handle) const {
    SkinControl* c = controlForHandle(handle);
    // An unknown handle, a control without a widget or a missing window all give a null image.
    QWidget* w = c ? c->widget() : nullptr;
    if (!w || !m_window) {
        return {};
    }
    // Overlays such as the round-avatar guide are for the eyes only.
    return m_window->grabContent(w->geometry()).toImage();
}

QByteArray RunTime::screenshot(WindowHandle handle) const {
    return encodeBmp24(screenImage(handle));
}

Prompts& RunTime::prompts() const {
    // Built on the first call and shared by every RunTime.
    static DesktopPrompts desktop;
    return m_prompts ? *m_prompts : desktop;
}

int RunTime::messageBox(const QString& text, unsigned flags, const QString& title) const {
    return prompts().message(m_window, text, flags,
                             title.isEmpty() ? QStringLiteral("信息：") : title);
}

int RunTime::choiceBox(const QString& text, const QString& title,
                       const QStringList& buttons) const {
    return prompts().choice(m_window, text, title, buttons);
}

bool RunTime::openFolder(const QString& folder) const {
    if (m_folderOpener) {
        return m_folderOpener(folder);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool RunTime::fileDialogOpen(const QString& dialogName) {
    // An unknown name ends the process inside control(); a control of another kind only gives
    // false.
    auto* dialog = dynamic_cast<FileDialogControl*>(control(dialogName));
    if (!dialog) {
        return false;
    }
    const std::optional<QString> chosen = prompts().openFile(m_window, dialog->request());
    // Cancelling leaves the dialog's earlier choice untouched, as choose() is not reached.
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    dialog->choose(*chosen);
    return true;
}

void RunTime::exit(int code) {
    // Windows get their close events before the event loop is told to stop.
    QApplication::closeAllWindows();
    QCoreApplication::exit(code);
}

QString RunTime::errorText(const QString& message) {
    QString text = QStringLiteral("运行时出错!\n\n");
    if (!message.isEmpty()) {
        text += QStringLiteral("错误信息：") + message + QLatin1Char('\n');
    }
    return text;
}

bool RunTime::displayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // A variable set to an empty string counts as not set.
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

namespace {

QtMessageHandler g_previousHandler = nullptr;

void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(RunTime::errorText(QStringLiteral("载入启动窗口失败")).toUtf8().constData(),
                   stderr);
        // Ends at once without running destructors or exit handlers, and before Qt would abort
        // after a fatal message.
        std::_Exit(-1);
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, text);
    } else {
        std::fputs((qFormatLogMessage(type, context, text) + u'\n').toLocal8Bit().constData(),
                   stderr);
    }
}

} // namespace

// Use in pairs, on and then off. A second on would save startupMessage as its own predecessor, and
// it would call itself without end.
void RunTime::guardStartup(bool on) {
    if (on) {
        g_previousHandler = qInstallMessageHandler(startupMessage);
    } else {
        qInstallMessageHandler(g_previousHandler);
    }
}

void RunTime::fail(const QString& message) {
    const QString text = errorText(message);
    // A message box needs a QApplication; before one exists, or with a plain core application, the
    // text goes to stderr.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
    } else {
        std::fputs(text.toUtf8().constData(), stderr);
    }
    std::exit(-1);
}

} // namespace pelomir
