#pragma once

#include "features/IconSpot.h"

#include <QString>
#include <vector>

namespace pelomir {

// A decoration built into the program, offered in the icon gallery.
struct GalleryIcon {
    QString resource; // resource path of the PNG (transparent background)
    QString label;    // its tool tip and accessible name (and its text if it cannot be shown)
    IconSpot spot;    // where on the avatar it lands, and how large
};

// The gallery's icons in the order shown: decorations first, then the frames.
const std::vector<GalleryIcon>& galleryIcons();

} // namespace pelomir
