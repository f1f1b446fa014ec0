#pragma once

#include "platform/skin/SkinControl.h"

#include <QString>

class QFileDialog;
class QWidget;

namespace pelomir {

// 通用对话框: the open-file dialog as a non-visual control whose settings are
// numbered properties. The file name property remembers the last confirmed
// file; the next dialog opens there.
class FileDialogControl : public SkinControl {
public:
    struct Settings {
        int type = 0; // 0: open
        QString title;
        QString fileName;
        QString filter; // "description|patterns|description|patterns"
        int initialFilter = 0;
        QString initialDirectory;
        QString defaultExtension;
        bool promptToCreate = false;
        bool fileMustExist = true;
        bool promptToOverwrite = true;
        bool pathMustExist = true;
        bool keepCurrentDirectory = false;
    };

    explicit FileDialogControl(const QString& name);

    QVariant property(int id) const override;
    bool setProperty(int id, const QVariant& value) override;

    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }

    // Shows the dialog modal to parent. True when a file was confirmed; its
    // full path then becomes the file name property.
    bool open(QWidget* parent);

    // "desc|pat;pat|desc2|pat2" → Qt name filters "desc (pat pat)".
    static QStringList nameFilters(const QString& filter);

private:
    void configure(QFileDialog& dialog) const;

    Settings m_settings;
};

} // namespace pelomir
