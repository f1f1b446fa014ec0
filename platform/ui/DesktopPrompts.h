#pragma once

#include "platform/ui/Prompts.h"

namespace pelomir {

// Qt's message boxes, and the desktop's own file dialog where the platform offers one (a
// portal, GTK, KDE), Qt's own otherwise.
class DesktopPrompts : public Prompts {
public:
    int message(QWidget* parent, const QString& text, unsigned flags,
                const QString& title) override;
    int choice(QWidget* parent, const QString& text, const QString& title,
               const QStringList& buttons) override;
    std::optional<QString> openFile(QWidget* parent, const FileRequest& request) override;
};

} // namespace pelomir
