#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace pelomir {

// What the open-file dialog is asked for.
struct FileRequest {
    QString name;            // the dialog's object name
    QString title;           // empty: the dialog's own
    QString directory;       // the folder it opens in
    QString fileName;        // offered in its file name box, may be empty
    QStringList nameFilters; // "description (pattern pattern)"
    int selectedFilter = 0;
    bool mustExist = true;
    QString defaultSuffix;
};

// The questions that the run time puts to the user: message boxes and the open-file dialog.
// The program shows real dialogs; tests answer through a scripted implementation.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box over parent; flags as mb::. Returns the button pressed (mb::Result*).
    virtual int message(QWidget* parent, const QString& text, unsigned flags,
                        const QString& title) = 0;
    // A modal message box without an icon and with buttons of its own, the last the default
    // and the answer to Esc. Returns the index of the button pressed.
    virtual int choice(QWidget* parent, const QString& text, const QString& title,
                       const QStringList& buttons) = 0;
    // The full path of the file confirmed, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const FileRequest& request) = 0;
};

} // namespace pelomir
