#pragma once

#include "platform/imaging/PictureSignature.h"
#include "platform/os/BoundedFileReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QFile;

namespace pelomir {

// The bytes of one picture for a decoder to read in order (seeking where its format needs
// to): either data already in memory, or a file read a block at a time, so that a file is
// never held whole. A file is read only once its first block names a picture format, and
// never past a limit counted by what is read, whatever size the file system reports.
class PictureStream {
public:
    using Outcome = BoundedFileReader::Outcome;

    explicit PictureStream(const QByteArray& bytes);
    // Opens the file and reads its first block; outcome() says whether that went well.
    PictureStream(const QString& path, qint64 maxBytes);
    ~PictureStream();
    PictureStream(const PictureStream&) = delete;
    PictureStream& operator=(const PictureStream&) = delete;

    // Ok until the file could not be opened or read, was empty, named no picture format in
    // its first block, or went on past the limit. Reads after a failure give nothing.
    Outcome outcome() const { return m_outcome; }
    bool ok() const { return m_outcome == Outcome::Ok; }
    // The format that the first bytes name.
    PictureFormat format() const { return m_format; }

    // The data's size; for a file, what the file system reported on opening, which may be
    // wrong: only what is read counts.
    qint64 size() const { return m_size; }

    qint64 pos() const { return m_at; }
    // False for a negative offset; past the end or the limit, reads give nothing.
    bool seek(qint64 offset);
    // Copies up to count bytes from the position on and moves past them; fewer at the end.
    qint64 read(char* out, qint64 count);
    // The bytes from the position on that are at hand without a copy (the rest of the
    // data, or of the file's current block), and moves past them; empty at the end.
    QByteArrayView next();
    // Everything from the position on as one buffer: the data itself when in memory, and
    // for a file read whole within the limit; null after a failure.
    QByteArray readRest();

private:
    void open(const QString& path);
    // Makes the current block hold the byte at the position, if the file has it.
    bool fill();
    bool readBlock(qint64 start, qint64 count);
    void fail(Outcome why);

    std::unique_ptr<QFile> m_file;
    qint64 m_limit = 0;
    qint64 m_size = 0;
    Outcome m_outcome = Outcome::Ok;
    PictureFormat m_format = PictureFormat::None;
    QByteArray m_bytes;   // all of the data, or the file's current block
    qint64 m_blockAt = 0; // where in the file the block starts
    qint64 m_fileAt = 0;  // where the file's next read starts
    bool m_atEnd = false; // the file's last read ended it
    qint64 m_at = 0;      // the decoder's position
};

} // namespace pelomir
