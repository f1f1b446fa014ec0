#pragma once

#include "features/AvatarDocument.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace pelomir {

struct GalleryIcon;

// The document the command line draws: the window's avatar box and icon size, no icon, and
// the stickers and words given, each placed as the window places a new one.
class CommandDesign {
public:
    // The window's empty document.
    static std::unique_ptr<AvatarDocument> empty();
    // Adds the stickers (built-in names or picture files) and the words; false, with the
    // reason in problem, when one cannot be added.
    static bool addLayers(AvatarDocument& document, const QStringList& stickers,
                          const QStringList& texts, QString* problem);

    // A built-in icon's ASCII name: its file's, with hyphens ("festive-frame").
    static QString asciiName(const GalleryIcon& icon);
    // The built-in icon with that Chinese label or ASCII name; nullptr for none.
    static const GalleryIcon* builtIn(const QString& name);
};

} // namespace pelomir
