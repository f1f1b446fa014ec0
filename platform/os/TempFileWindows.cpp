#include "platform/os/TempFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace pelomir::fs {

namespace {

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

Status fromLastError() {
    // Read before any other system call can overwrite it.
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
    // Ten million steps make a second, and 11644473600 seconds lie between 1601 and 1970:
    // 116444736000000000 ticks give 0.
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

// The longest name one folder entry may have.
constexpr int kMaxNameLength = 255;

// A folder that was not found: a file where one of its folders should be says so, as on
// Posix, rather than that the folder is missing.
Status folderError(const QString& folder) {
    const Status failed = fromLastError();
    if (failed.error != Error::NotFound) {
        return failed;
    }
    for (QFileInfo at(folder); !at.isRoot() && at.absoluteFilePath() != at.absolutePath();
         at = QFileInfo(at.absolutePath())) {
        const DWORD attributes = ::GetFileAttributesW(native(at.absoluteFilePath()).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return attributes & FILE_ATTRIBUTE_DIRECTORY ? failed : Status{Error::NotFolder, {}};
        }
    }
    return failed;
}

// A name the move refused: one too long for a folder entry says so (the systems differ in
// the error they give for it).
Status placementError(const QString& target) {
    const Status failed = fromLastError();
    if (QFileInfo(target).fileName().size() > kMaxNameLength) {
        return {Error::NameTooLong, {}};
    }
    return failed;
}

// Gives the open file the name target through its own handle, which keeps it held to the
// end. The name is written to the disk before this returns.
bool moveHeld(HANDLE file, const QString& target, bool replacing) {
    const std::wstring name = native(QFileInfo(target).absoluteFilePath());
    const size_t bytes = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
    std::vector<char> buffer(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replacing;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return ::SetFileInformationByHandle(file, FileRenameInfo, info, DWORD(bytes)) &&
           ::FlushFileBuffers(file);
}

} // namespace

TempFile::~TempFile() {
    if (m_handle && !m_path.isEmpty()) {
        FILE_DISPOSITION_INFO gone{TRUE};
        ::SetFileInformationByHandle(m_handle, FileDispositionInfo, &gone, sizeof(gone));
    }
    if (m_handle) {
        ::CloseHandle(m_handle);
    }
}

// The handle shares nothing, not even deletion, and stays open until the file has its name
// (it moves the file itself), so until then no other program (no clean-up of ours either)
// can remove or open the file.
Status TempFile::create(const QString& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(newName());
        const HANDLE h = ::CreateFileW(native(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            m_path = path;
            return {};
        }
        const Status status = folderError(folder);
        if (status.error != Error::Exists) {
            return status;
        }
    }
    return {Error::Exists, {}};
}

Status TempFile::write(const char* data, qint64 size, qint64& written) {
    DWORD done = 0;
    // WriteFile counts in 32 bits, so one call takes at most 1 GiB; the caller's loop sends the
    // rest, 3 GiB in three calls or more.
    const DWORD chunk = DWORD(qMin<qint64>(size, 1 << 30));
    if (!::WriteFile(m_handle, data, chunk, &done, nullptr)) {
        written = -1;
        return fromLastError();
    }
    written = qint64(done);
    return {};
}

// The handle stays open: it holds the file until it is placed.
Status TempFile::flushAndClose() {
    return flushToDisk(m_handle, m_path) ? Status{} : fromLastError();
}

// Without replacing, the move fails when anything has the name, a link included; there is
// only the one way here.
Status TempFile::placeAs(const QString& target, Placement) {
    return moveInto(target, false);
}

Status TempFile::replace(const QString& target) {
    return moveInto(target, true);
}

Status TempFile::moveInto(const QString& target, bool replacing) {
    if (!moveHeld(m_handle, target, replacing)) {
        return placementError(target);
    }
    ::CloseHandle(m_handle);
    m_handle = nullptr;
    m_path.clear();
    synced(Synced::Folder, QFileInfo(target).absolutePath());
    return {};
}

// DeleteFileW fails with a sharing violation on a file whose writer still has it open, so
// a save in progress, which holds its file until it has its name, keeps it whatever the
// times say.
void TempFile::removeStale(const QString& folder, qint64 cutoff) {
    WIN32_FIND_DATAW found{};
    // The pattern only narrows the search; isOurName decides. ".pelomir-old.tmp" matches here but
    // is kept.
    const std::wstring pattern = native(QDir(folder).filePath(QStringLiteral(".pelomir-*.tmp")));
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const QString name = QString::fromWCharArray(found.cFileName);
        // Links are reparse points, so they are left alone along with folders.
        const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if (isOurName(name) && !(found.dwFileAttributes & skip) &&
            secondsSinceEpoch(found.ftLastWriteTime) < cutoff) {
            ::DeleteFileW(native(QDir(folder).filePath(name)).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace pelomir::fs
