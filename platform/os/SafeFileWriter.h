#pragma once

#include "platform/os/FileIdentity.h"
#include "platform/os/TempFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace pelomir {

struct WriteOutcome {
    bool ok = false;
    QString reason; // plain Chinese, for the user, empty when ok
    QString path;   // the file written, when ok
    // Nothing could be put in that folder (no access, no room), so another
    // folder may do.
    bool folderUnusable = false;
    // The file to replace is no longer the one the user was asked about.
    bool nameTaken = false;
};

// Writes a new file that is either complete or absent, and never replaces
// anything: the bytes go to a temporary file in the same folder, are
// flushed to disk, and only then get the name. When the name is taken, by a
// file, a folder or a link, the file gets the first free one of
// "name(2).ext", "name(3).ext" and so on. On any failure the temporary file
// is removed. Our temporary files that a crash left in the folder go once the new file has
// its name; those that another save still holds stay.
class SafeFileWriter {
public:
    // Seam for tests: takes the bytes instead of the temporary file; returns
    // bytes taken, or -1 with errno set.
    using WriteHook = std::function<qint64(const char* data, qint64 size)>;

    WriteOutcome write(const QString& path, const QByteArray& data) const;
    // The same, but for a name the user chose to replace: a file (or link) that has it is
    // replaced in one step once the new bytes are on disk, so it is either the old file or
    // the new one, whole. A folder of that name stays. Given asked, only while the name still
    // gives the file the user was asked about; otherwise nothing is placed and the outcome
    // says nameTaken.
    WriteOutcome writeOver(const QString& path, const QByteArray& data,
                           const std::optional<fs::FileIdentity>& asked = std::nullopt) const;

    // Where a save dialog pointed: over the file it asked about replacing (asked) while that is
    // still the file, else under the name or the next free one; a folder of that name stays.
    WriteOutcome writeChosen(const QString& path, const QByteArray& data,
                             const std::optional<fs::FileIdentity>& asked) const;

    // "a/b.jpg", 3 -> "a/b(3).jpg"; 1 gives the path itself.
    static QString numberedName(const QString& path, int number);

    void setWriteHookForTesting(WriteHook hook) { m_hook = std::move(hook); }
    // Seam for tests: starts with a later way of naming the file, as on a
    // file system that lacks the earlier ones.
    void setPlacementForTesting(fs::Placement placement) { m_placement = placement; }

private:
    fs::Status writeAll(fs::TempFile& temp, const QByteArray& data) const;
    // Creates temp in path's folder, writes data to it, flushes and closes it; a failure, if any.
    std::optional<WriteOutcome> writeTemp(fs::TempFile& temp, const QString& path,
                                          const QByteArray& data) const;

    WriteHook m_hook;
    fs::Placement m_placement = fs::Placement::Rename;
};

} // namespace pelomir
