#include "app/WindowDescription.h"

#include "features/ControlNames.h"
#include "platform/skin/SkinStyle.h"

#include <QFile>

namespace pelomir {

namespace {

// Group, short program name, three blanks, site name, one blank, domain.
const QString kBanner = QStringLiteral("Zelvor·Pelo   Zelvor小站 zelvor.example");
const QString kHint = QStringLiteral("可以用鼠标左键按住图标就可以任意调整位置拉 ＞ω＜");
const QColor kHintColor(88, 48, 224);

WindowDescription build() {
    using K = ControlKind;
    const QString& yh = skin::kYaHei;
    WindowDescription d;
    d.caption = QStringLiteral("Pelomir");
    d.size = QSize(369, 253);
    d.icon = asset::ProgramIcon;
    // clang-format off
    d.controls = {
        {K::Button, names::CloseButton, {296, 160, 56, 40}, QStringLiteral("关闭"), {}, 0, Qt::black, {}, {}, {}},
        {K::Label, names::HintLabel, {32, 216, 312, 32}, kHint, yh, 12, kHintColor, {}, {}, {}},
        {K::Label, names::BannerLabel, {16, 8, 312, 24}, kBanner, yh, 14, Qt::black, {}, {}, {}},
        {K::Button, names::ImportButton, {296, 120, 56, 40}, QStringLiteral("导入"), {}, 0, Qt::black, {}, {}, {}},
        {K::FileDialog, names::FileDialog, {232, 0, 26, 26}, {}, {}, 0, Qt::black, {}, {}, {}},
        {K::Button, names::IconImportButton, {168, 80, 184, 32}, QStringLiteral("导入DIY图标"), yh, 12, Qt::black, {}, {}, {}},
        {K::Button, names::DownloadButton, {168, 120, 120, 40},
         QStringLiteral("获取QQ头像\r\n不清晰请本地导入"), yh, 12, Qt::black, {}, {}, {}},
        {K::Label, names::NumberLabel, {168, 40, 56, 32}, QStringLiteral("QQ号码"), {}, 0, Qt::black, {}, {}, {}},
        {K::Edit, names::NumberBox, {232, 40, 120, 32}, {}, {}, 0, Qt::black, {}, {}, QStringLiteral("QQ号码")},
        {K::Button, names::SaveButton, {168, 168, 120, 32}, QStringLiteral("保存高清图片"), yh, 12, Qt::black, {}, {}, {}},
        {K::Picture, names::IconBox, {96, 136, 60, 60}, {}, {}, 0, Qt::black, asset::Icon, {},
         QStringLiteral("DIY图标")},
        {K::Picture, names::AvatarBox, {8, 48, 150, 150}, {}, {}, 0, Qt::black, asset::Avatar, {},
         QStringLiteral("头像")},
        {K::Frame, names::SkinControl, {8, 0, 60, 60}, {}, {}, 0, Qt::black, {}, {}, {}},
    };
    // clang-format on
    return d;
}

} // namespace

const WindowDescription& mainWindowDescription() {
    static const WindowDescription description = build();
    return description;
}

bool descriptionReadable() {
    for (const QString& path : {asset::Avatar, asset::Icon, asset::SkinPanel, asset::SkinPhoto,
                                asset::Badge, asset::ProgramIcon}) {
        if (!QFile::exists(path)) {
            return false;
        }
    }
    return true;
}

} // namespace pelomir
