#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace pelomir {

// A log file that stays small: when a line would take it past its limit, it becomes
// "<name>.1" (in place of the one before) and a new file starts, so the two together never
// hold much more than twice the limit. Writing is best effort: a line that cannot be written
// is lost and nothing else happens. Not thread-safe; ProgramLog serialises the calls.
class LogFile {
public:
    static constexpr qint64 kMaxBytes = 256 * 1024;

    explicit LogFile(QString path, qint64 maxBytes = kMaxBytes);

    // Appends one line (its end is added); false when it could not be written.
    bool append(const QByteArray& line);

    const QString& path() const { return m_path; }
    // Where the file goes when it is full.
    QString previousPath() const { return m_path + QStringLiteral(".1"); }

private:
    bool openForAppend();
    void rotate();

    QString m_path;
    qint64 m_maxBytes;
    QFile m_file;
};

} // namespace pelomir
