#include "platform/os/RunningMark.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_WIN // after windows.h, which it needs
#include <sddl.h>
#endif

namespace pelomir {

#ifdef Q_OS_WIN
namespace {

// Full rights for the system and administrators, and the right to wait on it and query it for
// everyone, so that no installer is refused the look.
HANDLE createMark() {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)(A;;0x00100001;;;WD)", SDDL_REVISION_1,
            &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    HANDLE mark = ::CreateMutexW(&attributes, FALSE, kRunningMarkName);
    if (!mark) // e.g. a system that refuses the global namespace: the session's own
        mark = ::CreateMutexW(&attributes, FALSE, kOldRunningMarkName);
    if (descriptor)
        ::LocalFree(descriptor);
    return mark;
}

bool held(const wchar_t* name) {
    const HANDLE mark = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!mark)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    ::CloseHandle(mark);
    return true;
}

} // namespace
#endif

void markRunning() {
#ifdef Q_OS_WIN
    // Never closed: the system releases it as the process ends, however it ends.
    static const HANDLE mark = createMark();
    Q_UNUSED(mark);
#endif
}

bool markedRunning() {
#ifdef Q_OS_WIN
    return held(kRunningMarkName) || held(kOldRunningMarkName);
#else
    return false;
#endif
}

} // namespace pelomir
