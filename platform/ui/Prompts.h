#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelomir {

// What a message box tells the user. Each kind has its icon and its buttons.
enum class MessageKind {
    Failure, // something did not work: a warning with 确定, and a way to copy the details
    Refusal, // what the user gave cannot be taken (a number, a file ending): a warning, 确定
};

// What the export dialog offers and the user chose: the square's side in pixels and whether
// the corners outside the round avatar are left transparent.
struct ExportChoice {
    static constexpr int kSides[] = {640, 1024, 2048};

    int side = kSides[0];
    bool round = false;

    bool operator==(const ExportChoice& other) const = default;
};

// What the export dialog shows: its texts, and the choice it starts from.
struct ExportRequest {
    QString title;
    QString sizeLabel;     // over the sizes
    QStringList sideTexts; // one for each of ExportChoice::kSides
    QString roundText;     // the check box
    QString roundNote;     // under it, in small print
    QString motionNote;    // under that, when the result may be an animation
    QString previewLabel;  // over the preview
    QString nextButton;
    QString cancelButton;
    ExportChoice proposed;
    // The result at a choice, drawn side pixels square; none: no preview.
    std::function<QImage(const ExportChoice& choice, int side)> preview;
    // Why a choice will not be sharp, and what would be; empty when it will be.
    std::function<QString(const ExportChoice& choice)> warning;
};

// What the open-file and save-file dialogs are asked for.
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

// What the handlers ask of the user and the desktop: message boxes, the export's options, the
// file dialogs and the file manager. The program shows real dialogs over its window; tests answer
// through a scripted implementation.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box of that kind; returns once the user has closed it.
    virtual void message(const QString& text, MessageKind kind, const QString& title) = 0;
    // A modal message box without an icon and with buttons of its own, the last the default
    // and the answer to Esc. Returns the index of the button pressed.
    virtual int choice(const QString& text, const QString& title, const QStringList& buttons) = 0;
    // The full path of the file confirmed, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    // The export's options; nothing when the user cancelled.
    virtual std::optional<ExportChoice> exportOptions(const ExportRequest& request) = 0;
    // The full path of the file to write, confirmed (and its replacing, if it exists) by the
    // user, or nothing when the user cancelled.
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // Opens a folder in the desktop's file manager; false when that failed.
    virtual bool openFolder(const QString& folder) = 0;
};

} // namespace pelomir
