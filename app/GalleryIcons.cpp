/*
 * Holds the gallery's table, built at the first call and shared by reference afterwards. A
 * position in it is also the number of the popup's button and the index EditMenus looks up after a
 * choice, so a change of order here moves them together. With 4 columns the 16 entries fill four
 * rows, and the frames start at index 13, the second place of the last row.
 */
#include "app/GalleryIcons.h"

namespace pelomir {

const std::vector<GalleryIcon>& galleryIcons() {
    // A local static is initialised by one thread only, even when several call at once.
    static const std::vector<GalleryIcon> icons = {
        {QStringLiteral(":/assets/gallery/crown.png"), QStringLiteral("皇冠"), false},
        {QStringLiteral(":/assets/gallery/party_hat.png"), QStringLiteral("派对帽"), false},
        {QStringLiteral(":/assets/gallery/santa_hat.png"), QStringLiteral("圣诞帽"), false},
        {QStringLiteral(":/assets/gallery/sunglasses.png"), QStringLiteral("墨镜"), false},
        {QStringLiteral(":/assets/gallery/cat_ears.png"), QStringLiteral("猫耳朵"), false},
        {QStringLiteral(":/assets/gallery/heart.png"), QStringLiteral("爱心"), false},
        {QStringLiteral(":/assets/gallery/hearts.png"), QStringLiteral("小心心"), false},
        {QStringLiteral(":/assets/gallery/star.png"), QStringLiteral("星星"), false},
        {QStringLiteral(":/assets/gallery/flower.png"), QStringLiteral("小红花"), false},
        {QStringLiteral(":/assets/gallery/medal.png"), QStringLiteral("奖章"), false},
        {QStringLiteral(":/assets/gallery/verified.png"), QStringLiteral("认证"), false},
        {QStringLiteral(":/assets/gallery/lantern.png"), QStringLiteral("红灯笼"), false},
        {QStringLiteral(":/assets/gallery/fu.png"), QStringLiteral("福"), false},
        {QStringLiteral(":/assets/gallery/ring_frame.png"), QStringLiteral("光环框"), true},
        {QStringLiteral(":/assets/gallery/festive_frame.png"), QStringLiteral("新春边框"), true},
        {QStringLiteral(":/assets/gallery/wreath_frame.png"), QStringLiteral("花环框"), true},
    };
    return icons;
}

} // namespace pelomir
