/*
 * Lays out the main window as data: the texts, places, fonts and starting pictures of its controls
 * in one table. build() fills it, and mainWindowDescription() keeps the one result and hands out a
 * reference to it. descriptionReadable() stands apart: it checks its own list of built-in image
 * paths, not the table.
 */
#include "app/WindowDescription.h"

#include "app/ControlNames.h"
#include "platform/skin/SkinStyle.h"

#include <QFile>

namespace pelomir {

namespace {

// Group, short program name, three blanks, site name, one blank, domain.
const QString kBanner = QStringLiteral("Zelvor·Pelo   Zelvor小站 zelvor.example");
const QString kHint = QStringLiteral("可以用鼠标左键按住图标就可以任意调整位置拉 ＞ω＜");
const QColor kHintColor(88, 48, 224);

// Tool tips: what each control does, with the keys and drops that do the same.
const QString kAvatarTip = QStringLiteral(
    "头像。滚轮裁成正方形并缩放，按住拖动移动画面；右键菜单：拉伸填满、复位、导出高清头像、"
    "添加贴纸、图层（Ctrl+L）。图片拖到这里或按 Ctrl+V 换成头像；Ctrl+C 复制做好的头像");
// The tips bind nothing. A key or step changed in its handler, such as the 15° turn, needs its
// wording changed here too.
const QString kIconTip =
    QStringLiteral("DIY图标。用鼠标拖动，或点一下后用方向键移动（Shift+方向键一次10像素）；"
                   "滚轮或 +/- 缩放，Shift+滚轮或 [ ] 旋转15°（加 Ctrl 每次1°）；"
                   "右键菜单（或菜单键、Shift+F10）：水平翻转、保持原比例、复位（Home）、内置图标、"
                   "添加贴纸（Ctrl+Shift+T）、添加文字（Ctrl+T）、图层（Ctrl+L）。"
                   "把图片拖到这里，或鼠标停在这里按 Ctrl+V，就能换图标。"
                   "Ctrl+Z 撤销，Ctrl+Shift+Z 或 Ctrl+Y 重做");
const QString kNumberTip = QStringLiteral(
    "输入5到12位QQ号码，按回车获取头像。光标在这里时，方向键、Ctrl+C 和 Ctrl+Z 只编辑号码；"
    "Ctrl+V 粘贴复制的文字，复制的是图片就换成头像。点一下头像或图标，这些键就用在图片上");
const QString kDownloadTip = QStringLiteral("按QQ号码获取公开头像；Ctrl+Z 换回原来的头像");
const QString kImportTip =
    QStringLiteral("从电脑里选一张图片做头像；也可以直接把图片拖进窗口，或按 Ctrl+V 粘贴");
const QString kIconImportTip =
    QStringLiteral("从电脑里选一张图片做图标；也可以把图片拖到图标上。右键点这里选内置图标"
                   "（按住 Shift 点一下，添加为贴纸）");
const QString kSaveTip =
    QStringLiteral("把头像连同图标保存成JPG图片；Ctrl+C 把同样的图片复制到剪贴板");
const QString kCloseTip = QStringLiteral("关闭程序");

WindowDescription build() {
    using K = ControlKind;
    const QString& yh = skin::kYaHei;
    const QColor black = Qt::black;
    WindowDescription d;
    d.caption = QStringLiteral("Pelomir");
    // Rectangles below are x, y, width, height within this size: the hint, lowest of all, ends at
    // 216 + 32 = 248 of 253. Row order matters: the icon box spans 96 to 156 across and 136 to 196
    // down, wholly inside the avatar box (8 to 158, 48 to 198), so its row must come first or the
    // avatar covers it.
    d.size = QSize(369, 253);
    d.icon = asset::ProgramIcon;
    // clang-format off
    d.controls = {
        {K::Button, names::CloseButton, {296, 160, 56, 40}, QStringLiteral("关闭"), {}, 0, black, {}, kCloseTip, {}},
        {K::Label, names::HintLabel, {32, 216, 312, 32}, kHint, yh, 12, kHintColor, {}, {}, {}},
        {K::Label, names::BannerLabel, {16, 8, 312, 24}, kBanner, yh, 14, black, {}, {}, {}},
        {K::Button, names::ImportButton, {296, 120, 56, 40}, QStringLiteral("导入"), {}, 0, black, {}, kImportTip, {}},
        {K::FileDialog, names::FileDialog, {232, 0, 26, 26}, {}, {}, 0, black, {}, {}, {}},
        {K::Button, names::IconImportButton, {168, 80, 184, 32}, QStringLiteral("导入DIY图标"), yh, 12, black, {},
         kIconImportTip, {}},
        {K::Button, names::DownloadButton, {168, 120, 120, 40},
         QStringLiteral("获取QQ头像\r\n不清晰请本地导入"), yh, 12, black, {}, kDownloadTip, {}},
        {K::Label, names::NumberLabel, {168, 40, 56, 32}, QStringLiteral("QQ号码"), {}, 0, black, {}, {}, {}},
        {K::Edit, names::NumberBox, {232, 40, 120, 32}, {}, {}, 0, black, {}, kNumberTip, QStringLiteral("QQ号码")},
        {K::Button, names::SaveButton, {168, 168, 120, 32}, QStringLiteral("保存高清图片"), yh, 12, black, {},
         kSaveTip, {}},
        {K::Picture, names::IconBox, {96, 136, 60, 60}, {}, {}, 0, black, asset::Icon, kIconTip,
         QStringLiteral("DIY图标")},
        {K::Picture, names::AvatarBox, {8, 48, 150, 150}, {}, {}, 0, black, asset::Avatar, kAvatarTip,
         QStringLiteral("头像")},
        {K::Frame, names::Skin, {8, 0, 60, 60}, {}, {}, 0, black, {}, {}, {}},
    };
    // clang-format on
    return d;
}

} // namespace

const WindowDescription& mainWindowDescription() {
    // Built on the first call, so once main() runs the text constants and asset paths that build()
    // copies are already constructed.
    static const WindowDescription description = build();
    return description;
}

// Looks for ten paths, five named here and five icon sizes, and stops at the first one missing.
// Only presence is tested, not whether the image decodes. A new asset constant used in the table
// has to be added here by hand.
bool descriptionReadable() {
    QStringList paths = {asset::Avatar, asset::Icon, asset::SkinPanel, asset::SkinPhoto,
                         asset::Badge};
    paths += asset::ProgramIcon;
    for (const QString& path : paths) {
        if (!QFile::exists(path)) {
            return false;
        }
    }
    return true;
}

} // namespace pelomir
