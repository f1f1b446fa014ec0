#pragma once

#include "features/AvatarDocument.h"

namespace pelomir {

// Everything a design holds: the avatar and how it is framed, the icon, where it is and where
// it came in, and the stickers. Taken from a document and put back whole, so that a design
// file or an undo step gives the document as it was.
struct DesignContent {
    PictureRef avatar;
    Framing framing;
    PictureRef icon;
    IconPlace iconPlace;
    IconPlace iconHome;
    StickerStack stickers;

    static DesignContent of(const AvatarDocument& document);
    void applyTo(AvatarDocument& document) const;
    // Every picture it holds, the avatar first, each once.
    std::vector<PictureRef> pictures() const;

    bool operator==(const DesignContent& other) const = default;
};

} // namespace pelomir
