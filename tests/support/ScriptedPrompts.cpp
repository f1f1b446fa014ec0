/*
 * Stands in for the user at the handlers' prompts. A prompt first records what it was asked, then
 * takes the oldest answer from the queue for its kind; message boxes are only recorded. The queues
 * are separate, so an answer for a save dialog is not used up by an open dialog. Opening a folder
 * consumes nothing and returns a flag that holds until it is set again.
 */
#include "support/ScriptedPrompts.h"

namespace pelomir::test {

void ScriptedPrompts::chooseFile(std::optional<QString> path, std::function<void()> then) {
    m_fileAnswers.push_back({std::move(path), std::move(then)});
}

void ScriptedPrompts::message(const QString& text, MessageKind kind, const QString& title) {
    m_messages.push_back({text, title, kind, {}});
}

int ScriptedPrompts::choice(const QString& text, const QString& title, const QStringList& buttons) {
    m_messages.push_back({text, title, std::nullopt, buttons});
    if (m_choiceAnswers.empty()) {
        // Three buttons give index 2; an empty list gives -1.
        return int(buttons.size()) - 1;
    }
    const int answer = m_choiceAnswers.front();
    m_choiceAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedPrompts::openFile(const FileRequest& request) {
    m_fileRequests.push_back(request);
    if (m_fileAnswers.empty()) {
        return std::nullopt;
    }
    // Taken off the queue before then runs, so a callback that opens another dialog gets the next
    // answer, not this one again.
    FileAnswer answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (answer.then) {
        answer.then();
    }
    return answer.path;
}

namespace {

template <typename T> std::optional<T> nextOf(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) {
        return std::nullopt;
    }
    const std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<ExportChoice> ScriptedPrompts::exportOptions(const ExportRequest& request) {
    m_exportRequests.push_back(request);
    return nextOf(m_exportAnswers);
}

std::optional<QString> ScriptedPrompts::saveFile(const FileRequest& request) {
    m_saveRequests.push_back(request);
    return nextOf(m_saveAnswers);
}

bool ScriptedPrompts::openFolder(const QString& folder) {
    m_openedFolders.append(folder);
    return m_folderOpens;
}

} // namespace pelomir::test
