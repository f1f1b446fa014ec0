#include "platform/os/TempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

// Makes the new name itself durable; the file's bytes already are.
void syncFolderOf(const QString& path) {
    const QByteArray folder = encoded(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TempFile::~TempFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_path.isEmpty()) {
        ::unlink(encoded(m_path).constData());
    }
}

Status TempFile::create(const QString& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString path = QDir(folder).filePath(newName());
        // 0666 lets the umask decide, as for any newly created file.
        m_fd = ::open(encoded(path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_path = path;
            return {};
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
    Status status = ::fsync(m_fd) == 0 ? Status{} : lastError();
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
    if (!status.failed()) {
        m_path.clear();
        syncFolderOf(target);
    }
    return status;
}

Status TempFile::replace(const QString& target) {
    // The replaced file's permissions stay with the name (a private 0600 stays private).
    struct stat old {};
    if (::lstat(encoded(target).constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::chmod(encoded(m_path).constData(), old.st_mode & 07777) != 0) {
        return lastError();
    }
    if (::rename(encoded(m_path).constData(), encoded(target).constData()) != 0) {
        return lastError();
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
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == me && st.st_mtime < cutoff) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir); // closes dirFd too
}

} // namespace pelomir::fs
