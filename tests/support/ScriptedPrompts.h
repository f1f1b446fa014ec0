#pragma once

#include "platform/ui/Prompts.h"

#include <deque>
#include <functional>
#include <vector>

namespace pelomir::test {

// Answers the handlers' prompts from a script and keeps what was asked, so that tests drive
// the handlers without modal windows. A file dialog with no answer left is cancelled; a
// choice with none is answered with its last button (its default).
class ScriptedPrompts : public Prompts {
public:
    struct Message {
        QString text;
        QString title;
        std::optional<MessageKind> kind; // of a message box; none for a choice
        QStringList buttons;             // of a choice
    };

    // The next file dialog confirms path (or is cancelled, for nothing); then runs once the
    // user has confirmed, before the handler reads the file.
    void chooseFile(std::optional<QString> path, std::function<void()> then = {});
    void cancelFile() { chooseFile(std::nullopt); }
    // The next export dialog confirms choice (or is cancelled, for nothing); unscripted, it is
    // cancelled. The next save dialog likewise confirms path.
    void chooseExport(std::optional<ExportChoice> choice) { m_exportAnswers.push_back(choice); }
    void chooseSaveFile(std::optional<QString> path) { m_saveAnswers.push_back(path); }
    // The next choice is answered with the button of that index.
    void pressInChoice(int index) { m_choiceAnswers.push_back(index); }

    const std::vector<FileRequest>& fileRequests() const { return m_fileRequests; }
    // What the export and save dialogs were asked for.
    const std::vector<ExportRequest>& exportRequests() const { return m_exportRequests; }
    const std::vector<FileRequest>& saveRequests() const { return m_saveRequests; }
    const std::vector<Message>& messages() const { return m_messages; }
    // Message boxes and choices, in the order shown. The last one, or an empty one.
    Message lastMessage() const { return m_messages.empty() ? Message{} : m_messages.back(); }

    // Folders the save asked to open, and whether opening them works (it does unless set).
    const QStringList& openedFolders() const { return m_openedFolders; }
    void setFolderOpens(bool opens) { m_folderOpens = opens; }

    void message(const QString& text, MessageKind kind, const QString& title) override;
    int choice(const QString& text, const QString& title, const QStringList& buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<ExportChoice> exportOptions(const ExportRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    bool openFolder(const QString& folder) override;

private:
    struct FileAnswer {
        std::optional<QString> path;
        std::function<void()> then;
    };
    std::deque<FileAnswer> m_fileAnswers;
    std::deque<int> m_choiceAnswers;
    std::vector<FileRequest> m_fileRequests;
    std::deque<std::optional<ExportChoice>> m_exportAnswers;
    std::deque<std::optional<QString>> m_saveAnswers;
    std::vector<ExportRequest> m_exportRequests;
    std::vector<FileRequest> m_saveRequests;
    std::vector<Message> m_messages;
    QStringList m_openedFolders;
    bool m_folderOpens = true;
};

} // namespace pelomir::test
