#pragma once

#include "platform/os/ClipboardReader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

class QMimeData;

namespace pelomir {

// A picture that a drop or the clipboard offers: a file on this computer, or
// the encoded bytes of a picture (as browsers and image programs hand over).
struct PictureSource {
    enum class Kind {
        None,
        File,
        Data,
        NoAnswer, // the clipboard's owner did not answer in time
    };

    Kind kind = Kind::None;
    QString path;        // Kind::File
    QByteArray bytes;    // Kind::Data
    bool cutOff = false; // Kind::Data: more than the limit was offered; bytes hold its start

    // What the offer holds, in this order: the first local file of a file
    // list; encoded picture data, PNG first, then any other image/* format; a
    // picture object (as Qt programs put on the clipboard) encoded as PNG.
    // Remote URLs and text are no picture. Only the formats chosen are read,
    // each at most maxBytes, all before the deadline.
    static PictureSource read(ClipboardReader& reader, const QStringList& formats, qint64 maxBytes,
                              QDeadlineTimer deadline);
    static PictureSource fromMime(const QMimeData* data, qint64 maxBytes);

    // Whether read() could find something, from the formats alone, so that
    // it is cheap enough for every move of a drag.
    static bool offeredBy(const QStringList& formats);
    static bool offeredBy(const QMimeData* data);
    static bool offersFiles(const QStringList& formats);
    static bool offersText(const QStringList& formats);
};

} // namespace pelomir
