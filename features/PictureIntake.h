#pragma once

#include "platform/imaging/PictureDecoder.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace pelomir {

// No picture the boxes can decode safely comes near this many bytes: larger
// files and data are refused, and reading stops there.
inline constexpr qint64 kMaxPictureBytes = PictureDecoder::kMaxFileBytes;

// Whether a file's or data's first bytes name a picture format the boxes show.
bool isPictureHead(QByteArrayView head);
// Whether the path is a file whose first bytes name one; nothing more is read.
bool isPictureFile(const QString& path);
// Whether the file's name ends as a picture file's does (what the open-file dialog's picture
// filter lists); nothing of it is read or asked.
bool hasPictureName(const QString& path);
// Seam for tests: called on isPictureFile()'s thread before path is read; it may hold the read.
void setHeadReadHookForTesting(std::function<void(const QString& path)> hook);

} // namespace pelomir
