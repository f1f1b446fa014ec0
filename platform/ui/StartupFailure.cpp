/*
 * Reports failures that keep the program from starting, and ends the process with -1. guard()
 * swaps in a message handler for the time before the application object exists, when a fatal Qt
 * message is the only sign of trouble; fail() serves the code that notices a failure itself. Both
 * take their wording from errorText().
 */
#include "platform/ui/StartupFailure.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace pelomir::startup {

namespace {

QtMessageHandler g_previousHandler = nullptr;

void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs(errorText(QStringLiteral("载入启动窗口失败")).toUtf8().constData(), stderr);
        // _Exit() ends the process here without running static destructors or atexit handlers.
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

bool displayAvailable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // An empty variable counts as unset. True means only that a display or platform is named, not
    // that it will open.
    const auto set = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

void guard(bool on) {
    if (on) {
        // Calls must alternate: a second guard(true) in a row would store startupMessage as its
        // own predecessor, and it would then call itself endlessly.
        g_previousHandler = qInstallMessageHandler(startupMessage);
    } else {
        qInstallMessageHandler(g_previousHandler);
    }
}

QString errorText(const QString& message) {
    QString text = QStringLiteral("运行时出错!\n\n");
    if (!message.isEmpty()) {
        text += QStringLiteral("错误信息：") + message + QLatin1Char('\n');
    }
    return text;
}

void fail(const QString& message) {
    const QString text = errorText(message);
    // The cast gives null both without an application object and with one that has no widgets; a
    // message box needs a QApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), text);
    } else {
        std::fputs(text.toUtf8().constData(), stderr);
    }
    std::exit(-1);
}

} // namespace pelomir::startup
