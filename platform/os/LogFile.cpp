#include "platform/os/LogFile.h"

#include <QDir>
#include <QFileInfo>

namespace pelomir {

LogFile::LogFile(QString path, qint64 maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes) {}

bool LogFile::openForAppend() {
    if (m_file.isOpen()) {
        return true;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return false;
    }
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// Closed first: Windows renames no file that is open.
void LogFile::rotate() {
    m_file.close();
    QFile::remove(previousPath());
    QFile::rename(m_path, previousPath());
}

bool LogFile::append(const QByteArray& line) {
    if (!openForAppend()) {
        return false;
    }
    const qint64 size = m_file.size();
    if (size > 0 && size + line.size() + 1 > m_maxBytes) {
        rotate();
        if (!openForAppend()) {
            return false;
        }
    }
    const QByteArray whole = line + '\n';
    const bool written = m_file.write(whole) == whole.size() && m_file.flush();
    if (!written) {
        m_file.close(); // opened again for the next line, when the disk may have room
    }
    return written;
}

} // namespace pelomir
