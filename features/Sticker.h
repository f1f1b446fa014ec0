#pragma once

#include "features/AvatarLook.h"
#include "features/HeldPicture.h"

#include <vector>

namespace pelomir {

// A picture laid over the avatar besides the icon: its place and look as the icon's (its
// size a factor of the icon's starting size), and how opaque it is drawn.
struct Sticker {
    PictureRef picture;
    IconPlace place;
    qreal opacity = 1;

    bool operator==(const Sticker& other) const = default;
};

// The stickers from the lowest to the topmost.
using StickerStack = std::vector<Sticker>;

} // namespace pelomir
