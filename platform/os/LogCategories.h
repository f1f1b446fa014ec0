#pragma once

#include <QLoggingCategory>

namespace pelomir {

// The program's logging categories, by the part that reports. Warnings and errors are on;
// the rest only with --verbose (see ProgramLog).
Q_DECLARE_LOGGING_CATEGORY(logHttp)
Q_DECLARE_LOGGING_CATEGORY(logImaging)
Q_DECLARE_LOGGING_CATEGORY(logSave)
Q_DECLARE_LOGGING_CATEGORY(logClipboard)
Q_DECLARE_LOGGING_CATEGORY(logUi)

} // namespace pelomir
