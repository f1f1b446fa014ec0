/*
 * Pairs the name of each gallery picture with the function that paints it, so the whole set can be
 * walked in a loop.
 */
#include "tools/assets/GalleryArt.h"

namespace pelomir::assets {

const std::vector<GalleryArt>& galleryArt() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<GalleryArt> all = {
        {"crown", paintCrown},
        {"party_hat", paintPartyHat},
        {"santa_hat", paintSantaHat},
        {"sunglasses", paintSunglasses},
        {"cat_ears", paintCatEars},
        {"heart", paintHeart},
        {"hearts", paintHearts},
        {"star", paintStar},
        {"flower", paintFlower},
        {"medal", paintMedal},
        {"verified", paintVerified},
        {"lantern", paintLantern},
        {"fu", paintFu},
        {"ring_frame", paintRingFrame},
        {"festive_frame", paintFestiveFrame},
        {"wreath_frame", paintWreathFrame},
    };
    return all;
}

} // namespace pelomir::assets
