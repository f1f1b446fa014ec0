/*
 * Builds the plain text of a failure report: the title and message, an empty line, the program's
 * version and system, then the recent log lines under a heading. A missing log file or an empty
 * log still gives a complete report.
 */
#include "features/FailureReport.h"

#include "features/Messages.h"
#include "platform/os/ProgramLog.h"
#include "platform/ui/MessageText.h"

#include <QStringList>
#include <QSysInfo>

#ifndef PELOMIR_VERSION
#error "PELOMIR_VERSION is set by the build"
#endif

namespace pelomir {

QString failureReport(const QString& title, const QString& text) {
    QStringList lines{title, withoutPathMarks(text), QString()};
    // The three values go into one arg() call, so a percent sign in a system name is not taken for
    // a placeholder.
    lines.append(messages::ReportVersion + QStringLiteral("：Pelomir ") +
                 QStringLiteral(PELOMIR_VERSION) +
                 QStringLiteral("（Qt %1，%2，%3）")
                     .arg(QLatin1String(qVersion()), QSysInfo::prettyProductName(),
                          QSysInfo::currentCpuArchitecture()));
    const QString file = logFilePath();
    lines.append(messages::ReportLog +
                 (file.isEmpty() ? QString() : QStringLiteral("（%1）").arg(file)) +
                 QStringLiteral("："));
    const QStringList logged = recentLogLines(kReportLogLines);
    if (logged.isEmpty()) {
        lines.append(messages::ReportNoLog);
    }
    lines.append(logged);
    return lines.join(u'\n') + u'\n';
}

} // namespace pelomir
