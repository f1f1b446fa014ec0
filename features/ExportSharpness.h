#pragma once

#include "features/AvatarDocument.h"

#include <QSize>
#include <vector>

namespace pelomir {

// A layer that an export would draw enlarged, and so blurred.
struct Enlarged {
    Layer layer = Layer::Avatar;
    QSize pixels;      // the pixels it is drawn from: the avatar's cut, the icon's picture
    bool part = false; // the avatar's framing takes a part of its picture
    QSize drawn;       // its size in the export
    int sharpSide = 0; // the largest export side that does not enlarge it
    // Not 0 for the stickers' entry: how many stickers are enlarged, this the most of them.
    int stickers = 0;
};

// The layers an export side pixels square draws from fewer pixels than it gives them, by more
// than a tenth, the avatar first, then the icon, then the most enlarged of the stickers that
// show (words are drawn from outlines, sharp at any size); an icon wholly outside the box does
// not count. largeAvatar,
// when given, is the size the avatar picture will have when the export draws it (a
// downloaded avatar's large picture, still to come).
std::vector<Enlarged> enlargedAt(const AvatarDocument& document, int side,
                                 QSize largeAvatar = QSize());

// The largest of ExportChoice::kSides that enlarges nothing, or 0 when every one does.
int sharpestOffered(const AvatarDocument& document, QSize largeAvatar = QSize());

} // namespace pelomir
