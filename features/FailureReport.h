#pragma once

#include <QString>

namespace pelomir {

// What a failure box's details button copies for a bug report: the box's title and text,
// the program's version and system, the log file's place and the log's last lines.
QString failureReport(const QString& title, const QString& text);

// How many of the log's lines the report carries.
inline constexpr int kReportLogLines = 20;

} // namespace pelomir
