#include "platform/os/TempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelomir::fs {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

Status lastError() {
    return fromErrno(errno);
}

// rename(2) that refuses an existing name, where the system has one.
int renameNoReplace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

Status placeByRename(const QByteArray& from, const QByteArray& to) {
    return renameNoReplace(from.constData(), to.constData()) == 0 ? Status{} : lastError();
}

// link(2) never follows a link at its new name and fails when the name exists.
Status placeByLink(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) != 0) {
        const int err = errno;
        // File systems without hard links say so with EPERM (FAT) or EOPNOTSUPP.
        return err == EPERM ? Status{Error::Unsupported, {}} : fromErrno(err);
    }
    ::unlink(from.constData());
    return {};
}

// The last resort: claim the name with an exclusive create, which neither
// follows a link nor opens an existing file, then rename over that claim.
// Only a program that itself replaces files could get in between.
Status placeByReserve(const QByteArray& from, const QByteArray& to) {
    const int fd =
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return lastError();
    }
    ::close(fd);
    if (::rename(from.constData(), to.constData()) != 0) {
        const Status failed = lastError();
        ::unlink(to.constData());
        return failed;
    }
    return {};
}

int syncToDisk(int fd, TempFile::Synced what, const QString& path) {
    const int rc = ::fsync(fd);
    if (rc == 0) {
        TempFile::synced(what, path);
    }
    return rc;
}

// Makes the new name itself durable; the file's bytes already are.
void syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)syncToDisk(fd, TempFile::Synced::Folder, folder);
        ::close(fd);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still is the open file fd, as it is once its lock is taken unless a
// clean-up removed it just before.
bool namesFile(int dirFd, const char* name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

// A placement that found no file to move: say so when it was ours that went, removed by
// another program, rather than the folder.
Status placementError(Status failed, const QByteArray& source) {
    struct stat st {};
    const QByteArray folder = encoded(QFileInfo(QFile::decodeName(source)).absolutePath());
    if (failed.error == Error::NotFound && ::lstat(source.constData(), &st) != 0 &&
        ::stat(folder.constData(), &st) == 0) {
        return {Error::Gone, {}};
    }
    return failed;
}

// Whether no writer holds the file: a lock that cannot be had says one does, and so does
// a file system without locks, where nothing can be proved.
bool abandoned(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

TempFile::~TempFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_path.isEmpty()) {
        ::unlink(encoded(m_path).constData());
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd); // the lock goes with the name
    }
}

// Locks the file just made. A clean-up that opened it before the lock was taken may have
// removed it meanwhile; then the name no longer is this file and another name is tried.
bool TempFile::holdCreated() {
    int rc = 0;
    do {
        rc = ::flock(m_fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    // Without locks on this file system the clean-up cannot take one either and keeps the file.
    const QByteArray name = encoded(m_path);
    if (!namesFile(AT_FDCWD, name.constData(), m_fd)) {
        ::close(m_fd);
        m_fd = -1;
        m_path.clear();
        return false;
    }
    m_lockFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    return true;
}

Status TempFile::create(const QString& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(newName());
        // 0666 lets the umask decide, as for any newly created file.
        m_fd = ::open(encoded(path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_path = path;
            if (holdCreated()) {
                return {};
            }
            continue;
        }
        if (errno != EEXIST) {
            return lastError();
        }
    }
    return {Error::Exists, {}};
}

Status TempFile::write(const char* data, qint64 size, qint64& written) {
    do {
        written = ::write(m_fd, data, size_t(size));
    } while (written < 0 && errno == EINTR);
    return written < 0 ? lastError() : Status{};
}

Status TempFile::flushAndClose() {
    Status status = syncToDisk(m_fd, Synced::File, m_path) == 0 ? Status{} : lastError();
    if (::close(m_fd) != 0 && !status.failed()) {
        status = lastError();
    }
    m_fd = -1;
    return status;
}

Status TempFile::placeAs(const QString& target, Placement from) {
    const QByteArray source = encoded(m_path);
    const QByteArray name = encoded(target);
    Status status{Error::Unsupported, {}};
    if (from == Placement::Rename) {
        status = placeByRename(source, name);
    }
    if (status.error == Error::Unsupported && from != Placement::Reserve) {
        status = placeByLink(source, name);
    }
    if (status.error == Error::Unsupported) {
        status = placeByReserve(source, name);
    }
    status = placementError(status, source);
    if (!status.failed()) {
        m_path.clear();
        syncFolderOf(target);
    }
    return status;
}

Status TempFile::replace(const QString& target) {
    // The replaced file's permissions stay with the name (a private 0600 stays private).
    struct stat old {};
    // Set through the held descriptor: the temporary file may no longer have its name.
    if (::lstat(encoded(target).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        (m_lockFd >= 0 ? ::fchmod(m_lockFd, old.st_mode & 07777)
                       : ::chmod(encoded(m_path).constData(), old.st_mode & 07777)) != 0) {
        return lastError();
    }
    if (::rename(encoded(m_path).constData(), encoded(target).constData()) != 0) {
        return placementError(lastError(), encoded(m_path));
    }
    m_path.clear();
    syncFolderOf(target);
    return {};
}

void TempFile::removeStale(const QString& folder, qint64 cutoff) {
    const int dirFd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, ".pelomir-", 9) != 0 ||
            !isOurName(QFile::decodeName(entry->d_name))) {
            continue;
        }
        // Opened to be locked; never through a link, and never waiting on a FIFO.
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            st.st_mtime < cutoff && abandoned(fd) && namesFile(dirFd, entry->d_name, fd)) {
            // Removed while locked: a writer that opened it meanwhile sees it gone once it
            // has the lock, and starts again under another name.
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir); // closes dirFd too
}

} // namespace pelomir::fs
