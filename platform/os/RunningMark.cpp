#include "platform/os/RunningMark.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pelomir {

void markRunning() {
#ifdef Q_OS_WIN
    // Never closed: the system releases it as the process ends, however it ends.
    static const HANDLE mark = ::CreateMutexW(nullptr, FALSE, kRunningMarkName);
    Q_UNUSED(mark);
#endif
}

bool markedRunning() {
#ifdef Q_OS_WIN
    const HANDLE mark = ::OpenMutexW(SYNCHRONIZE, FALSE, kRunningMarkName);
    if (!mark)
        return false;
    ::CloseHandle(mark);
    return true;
#else
    return false;
#endif
}

} // namespace pelomir
