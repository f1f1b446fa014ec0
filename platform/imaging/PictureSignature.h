#pragma once

#include <QByteArrayView>

namespace pelomir {

// The picture formats the boxes show.
enum class PictureFormat { None, Bmp, Gif, Jpeg, Png, Ico, Cur, Tiff, WebP, Heif, Avif, Jxl };

// Which picture format a file's first bytes name, looked at before the rest
// of the file is read.
class PictureSignature {
public:
    // Enough of a file's start for every format: an icon's header with its
    // first entry, a HEIF file's type box with its first four compatible brands.
    static constexpr int kHeadBytes = 32;

    // The format that head, a file's first bytes, names; None when it names
    // none or is too short to tell.
    static PictureFormat of(QByteArrayView head);
};

} // namespace pelomir
