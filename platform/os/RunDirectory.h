#pragma once

#include <QString>

namespace pelomir {

// The folder of a program file, in native separators and without a trailing separator;
// empty for a bare name.
QString runDirectoryOf(const QString& programPath);
// The running program's own folder.
QString programRunDirectory();

// The marker that an installer puts beside a program it installed (the Windows installer:
// installed.txt next to the program; the Linux install: share/pelomir/installed beside bin/).
QString installedMarkerOf(const QString& runDirectory);
// Whether the program in runDirectory was installed rather than unpacked or built there.
bool isInstalledIn(const QString& runDirectory);

} // namespace pelomir
