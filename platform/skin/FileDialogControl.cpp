#include "platform/skin/FileDialogControl.h"

#include "platform/PropertyIds.h"

#include <QFileDialog>
#include <QFileInfo>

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

QStringList FileDialogControl::nameFilters(const QString& filter) {
    QString text = filter.trimmed();
    if (!text.endsWith(QStringLiteral("||"))) {
        text += QStringLiteral("||");
    }
    const QStringList parts = text.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void FileDialogControl::configure(QFileDialog& dialog) const {
    const Settings& s = m_settings;
    dialog.setAcceptMode(s.type == 0 ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(s.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Qt's own dialog, so the look is the same everywhere and tests can drive it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!s.title.isEmpty()) {
        dialog.setWindowTitle(s.title);
    }
    const QStringList filters = nameFilters(s.filter);
    dialog.setNameFilters(filters);
    if (s.initialFilter >= 0 && s.initialFilter < filters.size()) {
        dialog.selectNameFilter(filters[s.initialFilter]);
    }
    if (!s.defaultExtension.isEmpty()) {
        dialog.setDefaultSuffix(s.defaultExtension);
    }
    if (!s.fileName.isEmpty()) {
        const QFileInfo last(s.fileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else if (!s.initialDirectory.isEmpty()) {
        dialog.setDirectory(s.initialDirectory);
    }
}

bool FileDialogControl::open(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(name());
    dialog.setWindowModality(Qt::WindowModal);
    configure(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    m_settings.fileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return true;
}

} // namespace pelomir
