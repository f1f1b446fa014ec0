#pragma once

#include "platform/skin/SkinControl.h"
#include "platform/ui/Prompts.h"

#include <QString>

namespace pelomir {

// 通用对话框: the open-file dialog as a non-visual control whose settings are
// numbered properties. The file name property remembers the last confirmed
// file; the next dialog opens there. Until then it opens in the user's Pictures folder.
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

    // What the dialog asks for, from the settings.
    FileRequest request() const;
    // The user confirmed path: it becomes the file name property.
    void choose(const QString& path);

    // The Pictures folder, or the home folder when there is none.
    static QString startFolder();

    // "desc|pat;pat|desc2|pat2" → Qt name filters "desc (pat pat)".
    static QStringList nameFilters(const QString& filter);

private:
    Settings m_settings;
};

} // namespace pelomir
