/*
 * Finds a program's folder by cutting its path before the last separator.
 */
#include "platform/os/RunDirectory.h"

#include <QCoreApplication>
#include <QDir>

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

} // namespace pelomir
