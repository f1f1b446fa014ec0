/*
 * Picks the text for picture data that cannot be shown: one for TooLarge, and a shared one for
 * other statuses.
 */
#include "features/GestureMessages.h"

namespace pelomir::messages {

QString dataNotShown(DecodedPicture::Status status) {
    if (status == DecodedPicture::Status::TooLarge) {
        return QStringLiteral("图片太大，无法安全打开。\n\n请换一张不超过1.5亿像素的图片。");
    }
    return QStringLiteral("这不是能显示的图片，可能已经损坏。\n\n"
                          "支持 JPG、PNG、BMP、GIF、TIFF、ICO 和 WebP 图片。");
}

} // namespace pelomir::messages
