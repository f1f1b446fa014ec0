/*
 * Records each request before looking for an answer, then takes answers from the front of a queue
 * for that kind of prompt, falling back to a default when the queue is empty.
 */
#include "support/ScriptedPrompts.h"

namespace pelomir::test {

void ScriptedPrompts::chooseFile(std::optional<QString> path, std::function<void()> then) {
    m_fileAnswers.push_back({std::move(path), std::move(then)});
}

int ScriptedPrompts::message(const QString& text, unsigned flags, const QString& title) {
    m_messages.push_back({text, title, flags, {}});
    if (m_messageAnswers.empty()) {
        // The low four bits of flags select the button set.
        return (flags & 0xf) == mb::YesNo ? mb::ResultYes : mb::ResultOk;
    }
    const int answer = m_messageAnswers.front();
    m_messageAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::choice(const QString& text, const QString& title, const QStringList& buttons) {
    m_messages.push_back({text, title, 0, buttons});
    if (m_choiceAnswers.empty()) {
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
    // Taken off the queue before then runs, so a callback may script the next file dialog without
    // disturbing this answer.
    FileAnswer answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    if (answer.then) {
        answer.then();
    }
    return answer.path;
}

bool ScriptedPrompts::openFolder(const QString& folder) {
    m_openedFolders.append(folder);
    return m_folderOpens;
}

} // namespace pelomir::test
