/*
 * Defines the logging categories; by default each lets through warnings and anything more severe.
 */
#include "platform/os/LogCategories.h"

namespace pelomir {

Q_LOGGING_CATEGORY(logHttp, "pelomir.http", QtWarningMsg)
Q_LOGGING_CATEGORY(logImaging, "pelomir.imaging", QtWarningMsg)
Q_LOGGING_CATEGORY(logSave, "pelomir.save", QtWarningMsg)
Q_LOGGING_CATEGORY(logClipboard, "pelomir.clipboard", QtWarningMsg)
Q_LOGGING_CATEGORY(logUi, "pelomir.ui", QtWarningMsg)

} // namespace pelomir
