#pragma once

#include "platform/os/ClipboardReader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace pelomir {

// A picture that a drop or the clipboard offers: a file on this computer, the
// encoded bytes of a picture (as browsers and image programs hand over), or
// only a picture's web address (as a browser drags a picture it has not saved).
struct PictureSource {
    enum class Kind {
        None,
        File,
        Data,
        Address,  // an http or https address, to download
        NoAnswer, // the clipboard's owner did not answer in time
    };

    Kind kind = Kind::None;
    QString path;           // Kind::File: the first of candidates
    QStringList candidates; // Kind::File: a list's files to choose from, read by the import
    int listed = 0;         // Kind::File: the files of the list (folders left out)
    QByteArray bytes;       // Kind::Data
    bool cutOff = false;    // Kind::Data: more than the limit was offered; bytes hold its start
    QUrl address;           // Kind::Address
    QString refusal;        // Kind::None: why what was offered is no picture, if it says

    // What the offer holds, in this order: a file list's local files (folders
    // passed over), of which the import takes the first that is a picture by
    // its first bytes, else the first; nothing of them is read here; encoded picture data, PNG
    // first, then any other image/* format; a picture object (as Qt programs put on the clipboard)
    // encoded as PNG; the first http or https address of a file list. Other addresses and text are
    // no picture. Only the formats chosen are read, each at most maxBytes, all before the deadline.
    static PictureSource read(ClipboardReader& reader, const QStringList& formats, qint64 maxBytes,
                              QDeadlineTimer deadline);
    static PictureSource fromMime(const QMimeData* data, qint64 maxBytes);

    // Whether read() could find something, from the formats alone, so that
    // it is cheap enough for every move of a drag; a drag's files are only
    // asked whether they are folders. refusal: why not, where it can say.
    static bool offeredBy(const QStringList& formats);
    static bool offeredBy(const QMimeData* data, QString* refusal = nullptr);
    static bool offersFiles(const QStringList& formats);
    static bool offersText(const QStringList& formats);
};

} // namespace pelomir
