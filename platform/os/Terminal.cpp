#include "platform/os/Terminal.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace pelomir {

#if defined(Q_OS_WIN)
namespace {

// The console as it was before the program changed it, put back when the program ends.
UINT g_codePage = 0;
HANDLE g_console = INVALID_HANDLE_VALUE;
DWORD g_mode = 0;

void putConsoleBack() {
    // What is still buffered is written in the code page it was meant for.
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_codePage != 0) {
        SetConsoleOutputCP(g_codePage);
    }
    if (g_console != INVALID_HANDLE_VALUE) {
        SetConsoleMode(g_console, g_mode);
    }
}

// The handle standard error writes to; INVALID_HANDLE_VALUE when it has none.
HANDLE errorHandle() {
    const int descriptor = _fileno(stderr);
    return descriptor < 0 ? INVALID_HANDLE_VALUE
                          : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

} // namespace
#endif

bool errorStreamIsTerminal() {
#if defined(Q_OS_WIN)
    // A console that redraws a line by escape sequences. NUL is a character device too, and a
    // console without the sequences would print them.
    DWORD mode = 0;
    return GetConsoleMode(errorHandle(), &mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void useParentConsole() {
#if defined(Q_OS_WIN)
    const auto unset = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool out = unset(STD_OUTPUT_HANDLE);
    const bool err = unset(STD_ERROR_HANDLE);
    if ((out || err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (out) {
            std::freopen("CONOUT$", "w", stdout);
        }
        if (err) {
            std::freopen("CONOUT$", "w", stderr);
            std::setvbuf(stderr, nullptr, _IONBF, 0); // as a console program's
        }
    }
    g_codePage = GetConsoleOutputCP(); // 0 without a console
    if (g_codePage != 0) {
        SetConsoleOutputCP(CP_UTF8);
    }
    // Windows 10 and later take escape sequences once asked to.
    const HANDLE console = errorHandle();
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) &&
        SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        g_console = console;
        g_mode = mode;
    }
    std::atexit(putConsoleBack);
#endif
}

void restoreParentConsole() {
#if defined(Q_OS_WIN)
    putConsoleBack();
#endif
}

} // namespace pelomir
