/*
 * Builds a file's identity from metadata alone, using QFileInfo on Windows and lstat() elsewhere.
 */
#include "platform/os/FileIdentity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDateTime>
#include <QFileInfo>
#else
#include <sys/stat.h>
#endif

namespace pelomir::fs {

#ifdef Q_OS_WIN

// The folder's listing has no file number to give; size and time tell most changes apart.
std::optional<FileIdentity> identityOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return std::nullopt;
    }
    // Milliseconds are scaled to the nanoseconds of modifiedNs; device and number stay 0 and so
    // never tell two files apart.
    return FileIdentity{info.size(), info.lastModified().toMSecsSinceEpoch() * 1'000'000, 0, 0};
}

#else

std::optional<FileIdentity> identityOf(const QString& path) {
    struct stat st {};
    // lstat() does not follow links, so even a dangling link has an identity.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
#ifdef __APPLE__
    const timespec& written = st.st_mtimespec;
#else
    const timespec& written = st.st_mtim;
#endif
    return FileIdentity{qint64(st.st_size),
                        qint64(written.tv_sec) * 1'000'000'000 + written.tv_nsec,
                        quint64(st.st_dev), quint64(st.st_ino)};
}

#endif

} // namespace pelomir::fs
