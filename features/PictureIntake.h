#pragma once

#include <QByteArrayView>
#include <QString>

namespace pelomir {

// No picture the boxes can decode safely comes near this many bytes: larger
// files and data are refused, and reading stops there.
inline constexpr qint64 kMaxPictureBytes = 512LL * 1024 * 1024;

// Whether a file's or data's first bytes name a picture format the boxes show.
bool isPictureHead(QByteArrayView head);
// Whether the path is a file whose first bytes name one; nothing more is read.
bool isPictureFile(const QString& path);

} // namespace pelomir
