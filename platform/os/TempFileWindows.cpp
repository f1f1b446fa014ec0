#include "platform/os/TempFile.h"

#include <QDir>
#include <QFileInfo>
#include <string>
#include <windows.h>

namespace pelomir::fs {

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

Status fromLastError() {
    const DWORD err = ::GetLastError();
    switch (err) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return {Error::Exists, {}};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {Error::NoSpace, {}};
    case ERROR_ACCESS_DENIED:
        return {Error::Denied, {}};
    case ERROR_WRITE_PROTECT:
        return {Error::ReadOnly, {}};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {Error::NotFound, {}};
    case ERROR_DIRECTORY:
        return {Error::NotFolder, {}};
    case ERROR_FILENAME_EXCED_RANGE:
        return {Error::NameTooLong, {}};
    case ERROR_FILE_TOO_LARGE:
        return {Error::TooBig, {}};
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
        return {Error::Device, {}};
    default:
        return {Error::Other, qt_error_string(int(err))};
    }
}

// Seconds since the Unix epoch of a file time (100 ns steps since 1601).
qint64 secondsSinceEpoch(const FILETIME& t) {
    const quint64 ticks = (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return qint64(ticks / 10000000ULL) - 11644473600LL;
}

bool flushToDisk(HANDLE file, const QString& path) {
    const bool flushed = ::FlushFileBuffers(file);
    if (flushed) {
        TempFile::synced(TempFile::Synced::File, path);
    }
    return flushed;
}

// A move that found no file to move: say so when it was ours that went, removed by another
// program, rather than the folder.
Status placementError(const QString& source) {
    const Status failed = fromLastError();
    const DWORD folder = ::GetFileAttributesW(native(QFileInfo(source).absolutePath()).c_str());
    if (failed.error == Error::NotFound &&
        ::GetFileAttributesW(native(source).c_str()) == INVALID_FILE_ATTRIBUTES &&
        folder != INVALID_FILE_ATTRIBUTES) {
        return {Error::Gone, {}};
    }
    return failed;
}

} // namespace

TempFile::~TempFile() {
    if (m_handle) {
        ::CloseHandle(m_handle);
    }
    if (!m_path.isEmpty()) {
        ::DeleteFileW(native(m_path).c_str());
    }
}

// The handle shares nothing, not even deletion, so while it is open no other program
// (no clean-up of ours either) can remove or open the file.
Status TempFile::create(const QString& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(newName());
        const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            m_path = path;
            return {};
        }
        const Status status = fromLastError();
        if (status.error != Error::Exists) {
            return status;
        }
    }
    return {Error::Exists, {}};
}

Status TempFile::write(const char* data, qint64 size, qint64& written) {
    DWORD done = 0;
    const DWORD chunk = DWORD(qMin<qint64>(size, 1 << 30));
    if (!::WriteFile(m_handle, data, chunk, &done, nullptr)) {
        written = -1;
        return fromLastError();
    }
    written = qint64(done);
    return {};
}

Status TempFile::flushAndClose() {
    Status status = flushToDisk(m_handle, m_path) ? Status{} : fromLastError();
    if (!::CloseHandle(m_handle) && !status.failed()) {
        status = fromLastError();
    }
    m_handle = nullptr;
    return status;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when anything has the
// name, a link included; there is only the one way here. MOVEFILE_WRITE_THROUGH returns
// once the new name is on the disk.
Status TempFile::placeAs(const QString& target, Placement) {
    if (!::MoveFileExW(native(m_path).c_str(), native(target).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return placementError(m_path);
    }
    m_path.clear();
    synced(Synced::Folder, QFileInfo(target).absolutePath());
    return {};
}

Status TempFile::replace(const QString& target) {
    if (!::MoveFileExW(native(m_path).c_str(), native(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return placementError(m_path);
    }
    m_path.clear();
    synced(Synced::Folder, QFileInfo(target).absolutePath());
    return {};
}

// DeleteFileW fails with a sharing violation on a file whose writer still has it open, so
// a save in progress keeps its file whatever the times say. Only between the writer's
// closing and its move, a moment, is there no hold; the cutoff spares a file written
// within it.
void TempFile::removeStale(const QString& folder, qint64 cutoff) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = native(QDir(folder).filePath(QStringLiteral(".pelomir-*.tmp")));
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (isOurName(name) && !(found.dwFileAttributes & skip) &&
            secondsSinceEpoch(found.ftLastWriteTime) < cutoff) {
            ::DeleteFileW(native(QDir(folder).filePath(name)).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace pelomir::fs
