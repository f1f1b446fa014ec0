#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pelomir::bench {

// The save's anchor, libjpeg-turbo driven directly: the pixels encoded as
// `cjpeg -quality 95 -sample 1x1` encodes them (library defaults, standard Huffman tables),
// and the bytes written to a new file that is flushed to disk before it is closed.

// rgb is Format_RGB888.
QByteArray cjpegLikeJpeg(const QImage& rgb);

// Creates path (it must not exist), writes the bytes and flushes them to disk.
bool writeSynced(const QString& path, const QByteArray& bytes);

// Both: what the anchor does for one save.
bool anchorSave(const QImage& rgb, const QString& path);

// The bytes written as durably as the program writes them, the same steps by hand: a
// temporary file beside path, flushed, renamed to path, and the folder flushed.
bool writeDurably(const QString& path, const QByteArray& bytes);

} // namespace pelomir::bench
