#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace pelomir {

// One file of a zip archive, by name, with its whole contents.
struct ZipEntry {
    QString name;
    QByteArray data;
};

// Writes a zip archive in memory: each entry deflated, or stored when deflating does not make
// it smaller (pictures already compressed). Plain zip, no zip64: an archive stays well under
// 4 GB here.
class ZipWriter {
public:
    // Empty when the archive cannot be made (an entry too large, zlib failing).
    static QByteArray write(const std::vector<ZipEntry>& entries);
};

// Reads a zip archive strictly, for files from anywhere: only names allowed (no folders, no
// paths, no links), at most maxEntries of them, each once; every local header
// must agree with the central directory, every entry's CRC must hold, and the entries' sizes,
// declared and as they inflate, must stay within the budget together. Anything else refuses
// the whole archive.
class ZipReader {
public:
    enum class Problem { None, Damaged, TooLarge, UnexpectedEntry };

    struct Limits {
        std::function<bool(const QString& name)> allowed;
        int maxEntries = 16;
        qint64 budgetBytes = 0; // the entries' inflated sizes together
    };

    struct Result {
        Problem problem = Problem::None;
        std::vector<ZipEntry> entries; // in the central directory's order
        bool ok() const { return problem == Problem::None; }
    };

    static Result read(const QByteArray& archive, const Limits& limits);
};

} // namespace pelomir
