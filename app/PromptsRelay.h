#pragma once

#include "platform/os/LogCategories.h"
#include "platform/ui/Prompts.h"

namespace pelomir {

// Passes every prompt on to the prompts set now, so that the handlers keep one reference
// while a test puts its scripted prompts in place of the desktop's.
class PromptsRelay : public Prompts {
public:
    explicit PromptsRelay(Prompts& target) : m_target(&target) {}
    void setTarget(Prompts& target) { m_target = &target; }

    void message(const QString& text, MessageKind kind, const QString& title) override {
        if (kind == MessageKind::Failure) {
            qCWarning(logUi).noquote() << "shown:" << title << "-" << text;
        } else {
            qCInfo(logUi).noquote() << "shown:" << title << "-" << text;
        }
        m_target->message(text, kind, title);
    }
    int choice(const QString& text, const QString& title, const QStringList& buttons) override {
        return m_target->choice(text, title, buttons);
    }
    std::optional<QString> openFile(const FileRequest& request) override {
        return m_target->openFile(request);
    }
    std::optional<ExportChoice> exportOptions(const ExportRequest& request) override {
        return m_target->exportOptions(request);
    }
    std::optional<QString> saveFile(const FileRequest& request) override {
        return m_target->saveFile(request);
    }
    bool openFolder(const QString& folder) override { return m_target->openFolder(folder); }

private:
    Prompts* m_target;
};

} // namespace pelomir
