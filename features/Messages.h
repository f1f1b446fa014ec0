#pragma once

#include "platform/HttpClient.h"
#include "platform/PictureDecoder.h"

#include <QString>

// What the handlers tell the user, in one place.
namespace pelomir::messages {

inline const QString SaveTitle = QStringLiteral("Zelvor提示：保存成功！");
inline const QString SaveFailedTitle = QStringLiteral("Zelvor提示：保存失败");
inline const QString DownloadFailedTitle = QStringLiteral("Zelvor提示：获取头像失败");
inline const QString ImportFailedTitle = QStringLiteral("Zelvor提示：导入失败");

// "以保存到：<dir>下"
QString savedTo(const QString& directory);
QString saveFailed(const QString& fileName, const QString& reason);

QString invalidNumber();
// Why a download gave no avatar: from the HTTP outcome.
QString downloadFailed(const HttpResult& result);
// Why the downloaded bytes are no avatar.
QString downloadNotShown(DecodedPicture::Status status);

QString fileUnreadable(const QString& path);
QString fileEmpty(const QString& path);
QString fileIsFolder(const QString& path);
QString fileNotShown(const QString& path, DecodedPicture::Status status);

} // namespace pelomir::messages
