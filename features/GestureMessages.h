#pragma once

#include "platform/PictureDecoder.h"

#include <QString>

// What the window says about drops, the clipboard, undo and the round-avatar
// guide. The message boxes use the import titles of Messages.h.
namespace pelomir::messages {

// Why dropped or pasted picture data is not shown.
QString dataNotShown(DecodedPicture::Status status);

// Notes that pass through the hint label.
inline const QString ClipboardHasNoPicture = QStringLiteral("剪贴板里没有图片或图片文件");
inline const QString Copied = QStringLiteral("已复制到剪贴板，可以直接粘贴到聊天窗口里");
inline const QString CopyFailed = QStringLiteral("没能复制图片，请再试一次");
inline const QString NothingToUndo = QStringLiteral("没有可以撤销的操作了");
inline const QString NothingToRedo = QStringLiteral("没有可以重做的操作了");
inline const QString IconPartlyOutsideCircle =
    QStringLiteral("图标有一部分在圆形头像之外，会被裁掉");
inline const QString IconOutsideCircle = QStringLiteral("图标整个在圆形头像之外，聊天里看不到它");

} // namespace pelomir::messages
