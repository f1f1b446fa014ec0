/*
 * Supplies the built-in icons as one fixed table, built on the first call and kept until the
 * program ends, so the returned reference stays valid for callers.
 */
#include "app/GalleryIcons.h"

namespace pelomir {

namespace {

using K = IconSpot::Kind;

// Turns one line of the table into an entry: crown.png becomes :/assets/gallery/crown.png. The
// label goes through fromUtf8() because it holds Chinese text, while the file name must stay
// within Latin-1.
GalleryIcon icon(const char* file, const char* label, IconSpot spot) {
    return {QStringLiteral(":/assets/gallery/") + QLatin1String(file), QString::fromUtf8(label),
            spot};
}

} // namespace

const std::vector<GalleryIcon>& galleryIcons() {
    // Headwear at about half the avatar's width, eyewear at 60 %, badges and ornaments at a
    // third, frames over all of it.
    static const std::vector<GalleryIcon> icons = {
        icon("crown.png", "皇冠", {K::Headwear, 0.5}),
        icon("party_hat.png", "派对帽", {K::Headwear, 0.46}),
        icon("santa_hat.png", "圣诞帽", {K::Headwear, 0.56}),
        icon("sunglasses.png", "墨镜", {K::Eyewear, 0.6}),
        icon("cat_ears.png", "猫耳朵", {K::Headwear, 0.6}),
        icon("heart.png", "爱心", {K::Badge, 1.0 / 3}),
        icon("hearts.png", "小心心", {K::Badge, 0.36}),
        icon("star.png", "星星", {K::Badge, 1.0 / 3}),
        icon("flower.png", "小红花", {K::Badge, 1.0 / 3}),
        icon("medal.png", "奖章", {K::Badge, 1.0 / 3}),
        icon("verified.png", "认证", {K::Badge, 0.3}),
        icon("lantern.png", "红灯笼", {K::Badge, 1.0 / 3}),
        icon("fu.png", "福", {K::Badge, 1.0 / 3}),
        icon("ring_frame.png", "光环框", {K::Frame, 1}),
        icon("festive_frame.png", "新春边框", {K::Frame, 1}),
        icon("wreath_frame.png", "花环框", {K::Frame, 1}),
    };
    return icons;
}

} // namespace pelomir
