#pragma once

#include "platform/ui/Prompts.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace pelomir {

// Qt's message boxes and the export's options over the window, the desktop's own file dialogs
// where the platform offers them (a portal, GTK, KDE, Windows), Qt's own otherwise, and the
// desktop's file manager.
class DesktopPrompts : public Prompts {
public:
    explicit DesktopPrompts(QWidget* parent = nullptr) : m_parent(parent) {}

    // What the details button of a failure box copies: from the box's title and text.
    using Report = std::function<QString(const QString& title, const QString& text)>;

    // Failure boxes get a button with that caption, which copies the report to the
    // clipboard and leaves the box open. Without one, they have 确定 alone.
    void setReport(const QString& buttonText, Report report);

    void message(const QString& text, MessageKind kind, const QString& title) override;
    int choice(const QString& text, const QString& title, const QStringList& buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<ExportChoice> exportOptions(const ExportRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    bool openFolder(const QString& folder) override;

private:
    // Asks, as the file dialog would, before a name that the dialog did not ask about is
    // replaced.
    bool replaceAllowed(const QString& path, const QString& title);
    void offerReport(QMessageBox& box, const QString& text, const QString& title);

    QPointer<QWidget> m_parent;
    QString m_reportButton;
    Report m_report;
};

} // namespace pelomir
