#include "platform/os/RunDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelomir {

QString runDirectoryOf(const QString& programPath) {
    // Converted first, so one separator character is enough to search for.
    const QString native = QDir::toNativeSeparators(programPath);
    const qsizetype cut = native.lastIndexOf(QDir::separator());
    return cut < 0 ? QString() : native.left(cut);
}

QString programRunDirectory() {
    return runDirectoryOf(QCoreApplication::applicationFilePath());
}

QString installedMarkerOf(const QString& runDirectory) {
#ifdef Q_OS_WIN
    const QString marker = runDirectory + QStringLiteral("/installed.txt");
#else
    const QString marker = runDirectory + QStringLiteral("/../share/pelomir/installed");
#endif
    return QDir::toNativeSeparators(QDir::cleanPath(marker));
}

bool isInstalledIn(const QString& runDirectory) {
    return !runDirectory.isEmpty() && QFileInfo(installedMarkerOf(runDirectory)).isFile();
}

} // namespace pelomir
