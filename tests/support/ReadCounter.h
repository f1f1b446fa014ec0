#pragma once

#include <QFile>
#include <QRegularExpression>

namespace pelomir::test {

// Bytes this process has read from files so far (Linux: rchar of /proc/self/io);
// -1 where the system does not count them.
inline qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("rchar: (\\d+)"))
                                          .match(QString::fromLatin1(io.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

} // namespace pelomir::test
