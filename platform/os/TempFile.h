#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace pelomir::fs {

// What went wrong in a file system call, in terms the writer can explain.
enum class Error {
    None,
    Unknown, // stopped without saying why
    Exists,
    NoSpace,
    Denied,
    ReadOnly,
    NotFound,
    NotFolder,
    NameTooLong,
    IsFolder,
    TooBig,
    Device,
    Unsupported,
    Gone,  // our temporary file was removed by someone else before it got its name
    Other, // the system's own words are in Status::text
};

struct Status {
    Error error = Error::None;
    QString text;

    bool failed() const { return error != Error::None; }
};

Status fromErrno(int err);

// How a finished file gets its name. Each way refuses a name that is taken
// and never follows a link; a file system that lacks one way falls back to
// the next.
enum class Placement {
    Rename,  // a rename that fails when the name exists
    Link,    // a hard link under the name, then the temporary name removed
    Reserve, // the name claimed with an exclusive create, then renamed over
};

// A file written under a temporary name of ours in the folder of its final
// name. Unless placed, it is closed and removed when it goes out of scope.
// From creation until it is placed or removed, the file is held so that the
// clean-up of other writers leaves it alone: on Posix by an exclusive flock()
// on it, on Windows by the handle that shares nothing, delete included.
class TempFile {
public:
    enum class Synced { File, Folder };
    // Seam for tests: told of each flush to the disk, of the file's bytes (its
    // temporary path) or of a new name in a folder (the folder).
    using SyncHook = std::function<void(Synced what, const QString& path)>;

    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    Status create(const QString& folder);
    // One write; written is what the system took.
    Status write(const char* data, qint64 size, qint64& written);
    // Flushes the bytes to the disk and closes the file; it stays held until placed.
    Status flushAndClose();
    // Gives the closed file the name target; Error::Exists when anything,
    // a dangling link included, has that name already.
    Status placeAs(const QString& target, Placement from = Placement::Rename);
    // Gives the closed file the name target in one step, replacing a file (or a link, never
    // what it points to) that has it, keeping a replaced file's permissions; a folder of that
    // name is kept.
    Status replace(const QString& target);

    QString path() const { return m_path; }

    // ".pelomir-<16 hex digits>.tmp"
    static QString newName();
    static bool isOurName(const QString& name);
    // Removes our temporary files in folder that no writer holds and that were
    // last written before cutoff (seconds since the epoch): regular files of
    // ours only, never through a link. A held file stays whatever its time says.
    // Best effort.
    static void removeStale(const QString& folder, qint64 cutoff);

    static void setSyncHookForTesting(SyncHook hook);
    // For the implementations: tells the hook, if any, of a flush just done.
    static void synced(Synced what, const QString& path);

private:
#ifdef Q_OS_WIN
    Status moveInto(const QString& target, bool replacing);
#else
    bool holdCreated();
#endif

#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
    int m_lockFd = -1; // holds the lock while m_fd is closed
#endif
    QString m_path;
};

} // namespace pelomir::fs
