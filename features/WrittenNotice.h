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

// The folder of a written file, in the system's own separators.
QString folderOf(const QString& path);

// Tells where a file went, with 打开文件夹 and 确定; the first opens the file's folder, and
// says so when the desktop could not.
void showWritten(Prompts& prompts, const QString& text, const QString& title, const QString& path);

} // namespace pelomir
