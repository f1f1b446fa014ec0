#include "platform/os/StateFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace pelomir {

QString stateFolder() {
#ifdef Q_OS_WIN
    // The generic data location is the local application data folder on Windows.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir::toNativeSeparators(base + QStringLiteral("/Pelomir"));
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG_STATE_HOME must be absolute; a relative one counts as unset.
    if (base.isEmpty() || QDir::isRelativePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || home == QDir::rootPath()) {
            return {};
        }
        base = home + QStringLiteral("/.local/state");
    }
    return QDir::cleanPath(base + QStringLiteral("/pelomir"));
#endif
}

} // namespace pelomir
