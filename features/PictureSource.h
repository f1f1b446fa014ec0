#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace pelomir {

// A picture that a drop or the clipboard offers: a file on this computer, or
// the encoded bytes of a picture (as browsers and image programs hand over).
struct PictureSource {
    enum class Kind { None, File, Data };

    Kind kind = Kind::None;
    QString path;     // Kind::File
    QByteArray bytes; // Kind::Data

    // What the data holds, in this order: the first local file of a URL list;
    // encoded picture data, PNG first, then any other image/* format; a picture
    // object (as Qt programs put on the clipboard) encoded as PNG. Remote URLs
    // and text are no picture.
    static PictureSource fromMime(const QMimeData* data);

    // Whether fromMime() would find something, from the formats alone where it
    // can, so that it is cheap enough for every move of a drag.
    static bool offeredBy(const QMimeData* data);
};

} // namespace pelomir
