#pragma once

#include "features/AvatarLook.h"
#include "features/HeldPicture.h"
#include "features/StickerText.h"

#include <vector>

namespace pelomir {

// A picture laid over the avatar besides the icon, or words (text instead of a picture): its
// place and look as the icon's (a picture's size a factor of the icon's starting size, the
// words' a factor of their own), and how opaque it is drawn. Its id stays with it through
// every move and change, and a copy gets one of its own. A hidden sticker is drawn nowhere;
// a locked one is neither picked nor changed in the window, only in the layers' list.
struct Sticker {
    PictureRef picture;
    IconPlace place;
    qreal opacity = 1;
    TextRef text;
    quint64 id = 0;
    bool hidden = false;
    bool locked = false;

    bool operator==(const Sticker& other) const = default;
};

// The stickers from the lowest to the topmost.
using StickerStack = std::vector<Sticker>;

} // namespace pelomir
