/*
 * Keeps the settings of a file dialog and turns them into a FileRequest. property() and
 * setProperty() map numbered ids to fields of m_settings and hand other ids to SkinControl.
 * request() reads the same settings, and choose() writes the confirmed path back into them, so the
 * next request() starts in that file's folder.
 */
#include "platform/skin/FileDialogControl.h"

#include "platform/os/PropertyIds.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelomir {

FileDialogControl::FileDialogControl(const QString& name)
    : SkinControl(ControlKind::FileDialog, name) {}

QVariant FileDialogControl::property(int id) const {
    const Settings& s = m_settings;
    switch (id) {
    case prop::DialogType:
        return s.type;
    case prop::DialogTitle:
        return s.title;
    case prop::DialogFileName:
        return s.fileName;
    case prop::DialogFilter:
        return s.filter;
    case prop::DialogInitialFilter:
        return s.initialFilter;
    case prop::DialogInitialDirectory:
        return s.initialDirectory;
    case prop::DialogDefaultExtension:
        return s.defaultExtension;
    case prop::DialogPromptToCreate:
        return s.promptToCreate;
    case prop::DialogFileMustExist:
        return s.fileMustExist;
    case prop::DialogPromptToOverwrite:
        return s.promptToOverwrite;
    case prop::DialogPathMustExist:
        return s.pathMustExist;
    case prop::DialogKeepCurrentDirectory:
        return s.keepCurrentDirectory;
    default:
        return SkinControl::property(id);
    }
}

// Values go through QVariant's conversions, so one that cannot be converted is stored as 0, false
// or an empty string, and the call still returns true.
bool FileDialogControl::setProperty(int id, const QVariant& value) {
    Settings& s = m_settings;
    switch (id) {
    case prop::DialogType:
        s.type = value.toInt();
        return true;
    case prop::DialogTitle:
        s.title = value.toString();
        return true;
    case prop::DialogFileName:
        s.fileName = value.toString();
        return true;
    case prop::DialogFilter:
        s.filter = value.toString();
        return true;
    case prop::DialogInitialFilter:
        s.initialFilter = value.toInt();
        return true;
    case prop::DialogInitialDirectory:
        s.initialDirectory = value.toString();
        return true;
    case prop::DialogDefaultExtension:
        s.defaultExtension = value.toString();
        return true;
    case prop::DialogPromptToCreate:
        s.promptToCreate = value.toBool();
        return true;
    case prop::DialogFileMustExist:
        s.fileMustExist = value.toBool();
        return true;
    case prop::DialogPromptToOverwrite:
        s.promptToOverwrite = value.toBool();
        return true;
    case prop::DialogPathMustExist:
        s.pathMustExist = value.toBool();
        return true;
    case prop::DialogKeepCurrentDirectory:
        s.keepCurrentDirectory = value.toBool();
        return true;
    default:
        return SkinControl::setProperty(id, value);
    }
}

// "Images|*.png;*.jpg" gets "||" appended and splits into "Images", "*.png;*.jpg", "" and "". The
// first pair becomes "Images (*.png *.jpg)" and the empty pair ends the loop. An empty filter
// gives an empty list.
QStringList FileDialogControl::nameFilters(const QString& filter) {
    QString text = filter.trimmed();
    if (!text.endsWith(QStringLiteral("||"))) {
        text += QStringLiteral("||");
    }
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two at a time; a last part without a partner is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The two-argument arg() replaces both markers in one pass, so a "%2" inside a description
        // stays as it is.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QString FileDialogControl::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // writableLocation() may name a folder that does not exist, hence the isDir() test before it
    // is used.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

FileRequest FileDialogControl::request() const {
    const Settings& s = m_settings;
    FileRequest r;
    r.name = name();
    r.title = s.title;
    r.nameFilters = nameFilters(s.filter);
    r.selectedFilter = s.initialFilter;
    r.mustExist = s.fileMustExist;
    r.defaultSuffix = s.defaultExtension;
    // A remembered file name takes precedence over the initial directory: "/a/b.png" gives
    // directory "/a" and file name "b.png". A relative name is resolved against the current
    // directory.
    if (!s.fileName.isEmpty()) {
        const QFileInfo last(s.fileName);
        r.directory = last.absolutePath();
        r.fileName = last.fileName();
    } else {
        // Never the program's own folder, which the current directory is.
        r.directory = s.initialDirectory.isEmpty() ? startFolder() : s.initialDirectory;
    }
    return r;
}

void FileDialogControl::choose(const QString& path) {
    // Stored as an absolute path, so a later change of the current directory does not alter which
    // file it names.
    m_settings.fileName = QFileInfo(path).absoluteFilePath();
}

} // namespace pelomir
