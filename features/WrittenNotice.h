#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace pelomir {

class Prompts;

// The clock a save or an export is named after; the system's unless set.
using Clock = std::function<QDateTime()>;
// Its moment now, to the whole second, as file names give it.
QDateTime secondNow(const Clock& clock);

// The name a save or an export proposes: Kwent<date and time>.<ending>.
QString writtenName(const QDateTime& moment, const QString& ending);
// The folder when there is one, else the home folder; never the program's own folder, which
// the current directory is.
QString folderOrHome(const QString& folder);

// The folder of a written file, in the system's own separators.
QString folderOf(const QString& path);

// Tells where a file went, with 打开文件夹 and 确定; the first opens the file's folder, and
// says so when the desktop could not.
void showWritten(Prompts& prompts, const QString& text, const QString& title, const QString& path);

} // namespace pelomir
