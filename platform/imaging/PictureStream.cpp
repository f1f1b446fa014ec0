/*
 * Lends or copies a picture's bytes to a decoder from one window, m_bytes: all of the data when it
 * is in memory, else the file's current block. read() and next() both rely on fill() to bring in
 * the block that holds m_at, while seek() only moves m_at and touches no file. The first failure
 * stays in m_outcome and ends all later reads, so a short or empty result means the end of the
 * data only while ok() holds.
 */
#include "platform/imaging/PictureStream.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>

namespace pelomir {

namespace {

constexpr qint64 kFirstBlockBytes = 64 * 1024;
constexpr qint64 kBlockBytes = 256 * 1024;
// A block after a seek starts at a multiple of this: some files of the kernel's refuse reads
// at odd offsets or of odd sizes.
constexpr qint64 kAlignment = 4096;

} // namespace

PictureStream::PictureStream(const QByteArray& bytes)
    : m_limit(std::numeric_limits<qint64>::max()), m_size(bytes.size()),
      m_format(PictureSignature::of(bytes)), m_bytes(bytes) {}

PictureStream::PictureStream(const QString& path, qint64 maxBytes) : m_limit(maxBytes) {
    open(path);
}

PictureStream::~PictureStream() = default;

void PictureStream::open(const QString& path) {
    m_file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(Outcome::Unreadable);
        return;
    }
    m_size = m_file->size();
    // The first block is read without regard to the limit, so its size is compared with the limit
    // afterwards.
    if (!readBlock(0, kFirstBlockBytes)) {
        return;
    }
    if (m_bytes.isEmpty()) {
        fail(Outcome::Empty);
        return;
    }
    m_format = PictureSignature::of(m_bytes);
    if (m_format == PictureFormat::None) {
        fail(Outcome::Refused);
    } else if (m_size > m_limit || m_bytes.size() > m_limit) {
        fail(Outcome::TooLarge); // the reported size only refuses early; what is read decides
    }
}

void PictureStream::fail(Outcome why) {
    if (m_outcome == Outcome::Ok) {
        m_outcome = why;
    }
    if (m_file) {
        m_bytes.clear();
    }
}

bool PictureStream::readBlock(qint64 start, qint64 count) {
    if (start != m_fileAt && !m_file->seek(start)) {
        fail(Outcome::Unreadable);
        return false;
    }
    m_bytes.resize(count);
    qint64 got = 0;
    // One read may give fewer bytes than asked for; only a result of 0 counts as the end of the
    // file.
    while (got < count) {
        const qint64 n = m_file->read(m_bytes.data() + got, count - got);
        if (n < 0) {
            fail(Outcome::Unreadable);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    m_bytes.resize(got);
    m_blockAt = start;
    m_fileAt = start + got;
    // Stays false when the file ends exactly with the block; the next fill() then reads zero bytes
    // and finds the end.
    m_atEnd = got < count;
    return true;
}

bool PictureStream::fill() {
    if (m_outcome != Outcome::Ok) {
        return false;
    }
    if (m_at >= m_blockAt && m_at < m_blockAt + m_bytes.size()) {
        return true;
    }
    if (!m_file) {
        return false;
    }
    // Reading in order goes on where the last block stopped, with no seek. After a jump to 10000
    // the block starts at 8192 instead, and the wanted byte lies 1808 into it.
    const bool inOrder = m_at == m_fileAt;
    if (inOrder && m_atEnd) {
        return false;
    }
    const qint64 start = inOrder ? m_at : m_at / kAlignment * kAlignment;
    // Up to the limit, then a block more to tell whether the file goes on past it.
    const qint64 count = start < m_limit ? std::min(kBlockBytes, m_limit - start) : kBlockBytes;
    if (!readBlock(start, count)) {
        return false;
    }
    // With a limit of 300 KB, reading in order takes blocks of 64 and 236 KB; the next one starts
    // at the limit, and a single byte in it proves the file too large.
    if (start >= m_limit && !m_bytes.isEmpty()) {
        fail(Outcome::TooLarge);
        return false;
    }
    // After a jump the file or the limit may end before the position, even though the block itself
    // was read.
    return m_at < m_blockAt + m_bytes.size();
}

bool PictureStream::seek(qint64 offset) {
    if (offset < 0) {
        return false;
    }
    m_at = offset;
    return true;
}

qint64 PictureStream::read(char* out, qint64 count) {
    qint64 got = 0;
    while (got < count && fill()) {
        const qint64 from = m_at - m_blockAt;
        const qint64 take = std::min(count - got, m_bytes.size() - from);
        std::memcpy(out + got, m_bytes.constData() + from, size_t(take));
        m_at += take;
        got += take;
    }
    return got;
}

QByteArrayView PictureStream::next() {
    if (!fill()) {
        return {};
    }
    // The view points into m_bytes, so for a file it holds only until another block is loaded.
    const QByteArrayView view = QByteArrayView(m_bytes).sliced(m_at - m_blockAt);
    m_at += view.size();
    return view;
}

QByteArray PictureStream::readRest() {
    if (!m_file) {
        const qint64 from = std::min(m_at, m_size);
        m_at = std::max(m_at, m_size);
        return from == 0 ? m_bytes : m_bytes.sliced(from);
    }
    QByteArray rest;
    // The reported size only guides the reservation, capped by the limit; the loop appends
    // whatever the file really gives.
    rest.reserve(std::clamp<qint64>(m_size - m_at, 0, m_limit) + 1);
    for (QByteArrayView view = next(); !view.isEmpty(); view = next()) {
        rest.append(view);
    }
    return ok() ? rest : QByteArray();
}

} // namespace pelomir
