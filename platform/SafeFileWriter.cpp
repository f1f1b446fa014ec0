#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace pelomir {

namespace {

// The few file calls that differ between POSIX and Windows; errors are errno values.
#if defined(Q_OS_WIN)
int openNew(const QString& path) {
    return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                    _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

void removeFile(const QString& path) {
    ::_wunlink(reinterpret_cast<const wchar_t*>(path.utf16()));
}

int syncDescriptor(int fd) {
    return ::_commit(fd);
}

int errnoFromWindows(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

// Replaces an existing target; the move reaches the disk before it returns.
int replaceFile(const QString& from, const QString& to) {
    const auto wide = [](const QString& s) { return reinterpret_cast<const wchar_t*>(s.utf16()); };
    return ::MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : errnoFromWindows(::GetLastError());
}

// Windows keeps no permission bits to carry over, and a folder has no descriptor to sync.
void keepPermissions(int, const QString&) {}
void syncFolder(const QString&) {}
#else
int openNew(const QString& path) {
    // 0666 lets the umask decide, as for any newly created file.
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
}

void removeFile(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

int syncDescriptor(int fd) {
    return ::fsync(fd);
}

int replaceFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

// Copies the permission bits of a file being replaced; best effort.
void keepPermissions(int fd, const QString& target) {
    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        (void)::fchmod(fd, old.st_mode & 07777);
    }
}

// Makes the rename itself durable; the file is complete whatever happens.
void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}
#endif

enum class Stage { Create, Write, Replace };

// Plain words for the errors a user can act on, the system's text otherwise.
QString detailFor(int err) {
    switch (err) {
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EISDIR:
        return QStringLiteral("目标是一个文件夹");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return qt_error_string(err);
    }
}

QString reasonFor(Stage stage, int err) {
#if defined(EDQUOT)
    if (err == EDQUOT) {
        return QStringLiteral("磁盘空间不足");
    }
#endif
    if (err == ENOSPC) {
        return QStringLiteral("磁盘空间不足");
    }
    QString head;
    switch (stage) {
    case Stage::Create:
        head = QStringLiteral("无法创建文件");
        break;
    case Stage::Write:
        head = QStringLiteral("写入失败");
        break;
    case Stage::Replace:
        head = QStringLiteral("无法保存为目标文件");
        break;
    }
    if (err == 0) {
        return head;
    }
    return head + QStringLiteral("（") + detailFor(err) + QStringLiteral("）");
}

WriteOutcome failure(QString reason) {
    return WriteOutcome{false, std::move(reason)};
}

// The temporary file next to the target. Unless released, it is closed and
// removed when it goes out of scope, so every early return cleans up.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_path.isEmpty()) {
            removeFile(m_path);
        }
    }

    // Returns 0 or an errno value.
    int create(const QString& folder) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name =
                QStringLiteral(".pelomir-%1.tmp")
                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
            const QString path = QDir(folder).filePath(name);
            m_fd = openNew(path);
            if (m_fd >= 0) {
                m_path = path;
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int fd() const { return m_fd; }
    const QString& path() const { return m_path; }

    // Returns 0 or an errno value; the descriptor is gone either way.
    int flushAndClose() {
        int err = syncDescriptor(m_fd) == 0 ? 0 : errno;
        if (::close(m_fd) != 0 && err == 0) {
            err = errno;
        }
        m_fd = -1;
        return err;
    }

    void release() { m_path.clear(); }

private:
    int m_fd = -1;
    QString m_path;
};

qint64 writeToDescriptor(int fd, const char* data, qint64 size) {
    qint64 written;
    do {
        written = ::write(fd, data, size_t(size));
    } while (written < 0 && errno == EINTR);
    return written;
}

// On failure err is the errno value, or 0 when the sink stopped without one.
bool writeAll(const SafeFileWriter::WriteHook& sink, const QByteArray& data, int& err) {
    const char* at = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        errno = 0;
        const qint64 n = sink(at, left);
        if (n <= 0 || n > left) {
            err = n < 0 ? errno : 0;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// A link to an existing file is followed, so the file itself is replaced.
QString resolveTarget(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists()) {
        return info.canonicalFilePath(); // also resolves chains of links
    }
    return info.absoluteFilePath();
}

} // namespace

WriteOutcome SafeFileWriter::write(const QString& path, const QByteArray& data) const {
    if (path.isEmpty()) {
        return failure(QStringLiteral("没有指定文件名"));
    }
    const QString target = resolveTarget(path);
    if (QFileInfo(target).isDir()) {
        return failure(QStringLiteral("目标是一个文件夹"));
    }
    const QString folder = QFileInfo(target).absolutePath();

    TempFile temp;
    if (const int err = temp.create(folder); err != 0) {
        return failure(reasonFor(Stage::Create, err));
    }
    keepPermissions(temp.fd(), target);

    const int fd = temp.fd();
    const WriteHook sink =
        m_hook ? m_hook
               : WriteHook([fd](const char* p, qint64 n) { return writeToDescriptor(fd, p, n); });
    int err = 0;
    if (!writeAll(sink, data, err)) {
        return failure(reasonFor(Stage::Write, err));
    }
    if (const int syncErr = temp.flushAndClose(); syncErr != 0) {
        return failure(reasonFor(Stage::Write, syncErr));
    }
    if (const int moveErr = replaceFile(temp.path(), target); moveErr != 0) {
        return failure(reasonFor(Stage::Replace, moveErr));
    }
    temp.release();
    syncFolder(folder);
    return WriteOutcome{true, {}};
}

bool SafeFileWriter::isDirectoryWritable(const QString& dir) {
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        return false;
    }
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".pelomir-probe-XXXXXX")));
    return probe.open(); // removed again when probe goes out of scope
}

} // namespace pelomir
