#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace pelomir::fs {

// Which file a name gives, as far as one can tell without reading it: its size, when it was
// last written, and where the system has them its device and file number. Two looks at a
// name that give equal identities saw the same, unchanged file.
struct FileIdentity {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 number = 0;

    bool operator==(const FileIdentity& other) const = default;
};

// The identity of the file (not a folder) that path names, a link itself rather than what it
// points to; nothing when there is none.
std::optional<FileIdentity> identityOf(const QString& path);

} // namespace pelomir::fs
