#pragma once

#include <QFile>
#include <QRegularExpression>

namespace pelomir::test {

// The process's resident memory at its peak, measured from a point on (Linux: the kernel
// resets VmHWM on writing 5 to clear_refs). -1 where that cannot be measured.
class PeakMemory {
public:
    PeakMemory() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly) && clear.write("5") == 1) {
            clear.close();
            m_rest = field("VmRSS");
        }
    }

    // How far the peak has risen above the resident memory at construction.
    qint64 grown() const {
        const qint64 peak = field("VmHWM");
        return m_rest < 0 || peak < 0 ? -1 : peak - m_rest;
    }

private:
    static qint64 field(const char* name) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            return -1;
        }
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(name)))
                .match(QString::fromLatin1(status.readAll()));
        return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
    }

    qint64 m_rest = -1;
};

} // namespace pelomir::test
