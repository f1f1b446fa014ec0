#pragma once

#include <QImage>
#include <vector>

namespace pelomir::assets {

// The built-in decorations offered in the icon gallery, written to gallery/<name>.png.
// Decorations are 512 x 512 (the glasses 512 x 256) with a soft shadow; frames are
// 1024 x 1024 with a transparent round middle. Transparent backgrounds throughout.
struct GalleryArt {
    const char* name;
    QImage (*paint)();
};

const std::vector<GalleryArt>& galleryArt();

QImage paintCrown();
QImage paintPartyHat();
QImage paintSantaHat();
QImage paintSunglasses();
QImage paintHeart();
QImage paintHearts();
QImage paintStar();
QImage paintFlower();
QImage paintMedal();
QImage paintVerified();
QImage paintCatEars();
QImage paintLantern();
QImage paintFu();
QImage paintRingFrame();
QImage paintFestiveFrame();
QImage paintWreathFrame();

} // namespace pelomir::assets
