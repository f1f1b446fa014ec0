/*
 * Copies a design out of a document and back through the document's own setters. The pictures are
 * shared by reference, not duplicated, so taking a design is cheap and comparing two designs
 * compares which pictures they hold.
 */
#include "features/DesignContent.h"

#include <algorithm>

namespace pelomir {

DesignContent DesignContent::of(const AvatarDocument& document) {
    return {document.picture(Layer::Avatar),
            document.framing(),
            document.picture(Layer::Icon),
            document.iconPlace(),
            document.iconHome(),
            document.stickers()};
}

// The pictures first: the framing and the icon's place are kept as each picture allows.
void DesignContent::applyTo(AvatarDocument& document) const {
    document.setPicture(Layer::Avatar, avatar);
    document.setFraming(framing);
    document.setPicture(Layer::Icon, icon);
    document.setIconPlace(iconPlace);
    document.setIconHome(iconHome);
    document.setStickers(stickers);
}

std::vector<PictureRef> DesignContent::pictures() const {
    std::vector<PictureRef> all;
    const auto add = [&all](const PictureRef& picture) {
        // Same reference, not same pixels: two stickers sharing the icon's picture add nothing,
        // while an equal image held separately is listed again. Null is skipped.
        if (picture && std::find(all.begin(), all.end(), picture) == all.end()) {
            all.push_back(picture);
        }
    };
    add(avatar);
    add(icon);
    for (const Sticker& sticker : stickers) {
        add(sticker.picture);
    }
    return all;
}

} // namespace pelomir
