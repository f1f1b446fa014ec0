#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace pelomir {

struct WriteOutcome {
    bool ok = false;
    QString reason; // plain Chinese, for the user, empty when ok
};

// Writes a file so that it is either complete or absent: the bytes go to a
// temporary file in the same folder, are flushed to disk, and only then
// replace the target. On any failure the temporary file is removed and an
// existing target is left untouched.
class SafeFileWriter {
public:
    // Seam for tests: writes data to an open descriptor-like sink; returns
    // bytes written or -1. Default writes to the temporary file.
    using WriteHook = std::function<qint64(const char* data, qint64 size)>;

    WriteOutcome write(const QString& path, const QByteArray& data) const;

    // True when a file can be created in dir (checked by creating and
    // removing a probe file, so it holds for root and ACLs alike).
    static bool isDirectoryWritable(const QString& dir);

    void setWriteHookForTesting(WriteHook hook) { m_hook = std::move(hook); }

private:
    WriteHook m_hook;
};

} // namespace pelomir
