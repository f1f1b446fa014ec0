#pragma once

#include <QString>

namespace pelomir {

// The folder of a program file, in native separators and without a trailing separator;
// empty for a bare name.
QString runDirectoryOf(const QString& programPath);
// The running program's own folder.
QString programRunDirectory();

} // namespace pelomir
