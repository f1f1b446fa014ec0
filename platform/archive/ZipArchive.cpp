/*
 * Builds zip archives in memory and takes them apart again. Writing grows two buffers side by
 * side, one of local records with their data and one of central records, then joins them and
 * closes with the end record. Reading goes the other way: it finds the end record near the tail,
 * walks the central directory, compares the local headers with it, and only then unpacks. That
 * order matters, because the unpacking step relies on sizes and offsets checked earlier. The first
 * problem ends the read and no entries are returned.
 */
#include "platform/archive/ZipArchive.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <zlib.h>

namespace pelomir {

namespace {

constexpr quint32 kLocalSignature = 0x04034b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kEndSignature = 0x06054b50;
constexpr int kLocalSize = 30;
constexpr int kCentralSize = 46;
constexpr int kEndSize = 22;
constexpr quint16 kUtf8Names = 0x0800;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr quint16 kVersionNeeded = 20;
// The high byte, 3, marks the attributes as Unix ones; readCentral tests for the same 3 before it
// looks for a link.
constexpr quint16 kMadeByUnix = 3 << 8 | 20;
constexpr quint16 kDosDate = 1 << 5 | 1; // 1980-01-01, so the same entries give the same bytes
constexpr quint32 kUnixFileType = 0170000;
constexpr quint32 kUnixLink = 0120000;
constexpr quint32 kUnixRegular = 0100644;

// Keeps only the low 16 bits, low byte first: 0x0403 becomes 03 04. Larger values lose their top
// silently, so callers check ranges beforehand.
void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xff)).append(char(value >> 8 & 0xff));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

quint32 crcOf(const QByteArray& data) {
    uLong crc = crc32(0, nullptr, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data.constData());
    // zlib takes a 32-bit length, so longer data is fed in parts of at most 1 GiB, carrying the
    // running CRC along.
    for (qsizetype done = 0; done < data.size();) {
        const auto part = uInt(std::min<qsizetype>(data.size() - done, 1 << 30));
        crc = crc32(crc, bytes + done, part);
        done += part;
    }
    return quint32(crc);
}

// Raw deflate (no zlib header), as zip keeps it; empty on failure.
QByteArray deflated(const QByteArray& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    // With deflateBound's worst-case size as room, a single Z_FINISH call must reach the end of
    // the stream; any other status is a failure. The casts to uInt rely on appendEntry having
    // limited the size already.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Inflates exactly size bytes from raw deflate data that must end there; false otherwise.
bool inflateExactly(const char* in, qint64 inSize, qint64 size, QByteArray& out) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    out = QByteArray(qsizetype(size), Qt::Uninitialized);
    char spare = 0; // room for one byte too many, so that a longer stream shows
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    stream.avail_in = uInt(inSize);
    // With size 0 there is no output byte to point at, so spare serves from the start; a stream
    // that yields a byte then has total_out 1 and fails.
    stream.next_out = reinterpret_cast<Bytef*>(size > 0 ? out.data() : &spare);
    stream.avail_out = uInt(size > 0 ? size : 1);
    int status = inflate(&stream, Z_FINISH);
    // A full buffer does not prove the stream is over, since its end marker may still be unread.
    // The extra byte of room lets a correct stream finish with total_out equal to size, while a
    // longer one reaches size + 1.
    if (status != Z_STREAM_END && stream.avail_out == 0 && size > 0) {
        stream.next_out = reinterpret_cast<Bytef*>(&spare);
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
    }
    // Requiring avail_in to be 0 also refuses bytes left over after the end of the stream.
    const bool exact =
        status == Z_STREAM_END && qint64(stream.total_out) == size && stream.avail_in == 0;
    inflateEnd(&stream);
    return exact;
}

// The entry's local record onto out and its central record onto central; false when it cannot
// be written.
bool appendEntry(const ZipEntry& entry, QByteArray& out, QByteArray& central) {
    const QByteArray name = entry.name.toUtf8();
    if (entry.data.size() >= std::numeric_limits<qint32>::max() || name.size() > 0xffff) {
        return false;
    }
    const QByteArray packed = deflated(entry.data);
    // An empty entry can go on without packed data, because 0 >= 0 below selects storing it.
    if (packed.isNull() && !entry.data.isEmpty()) {
        return false;
    }
    const bool store = packed.size() >= entry.data.size();
    const QByteArray& body = store ? entry.data : packed;
    // Must be taken before anything is appended to out: it is where this entry's local record
    // starts.
    const quint32 offset = quint32(out.size());
    // These fields take 24 bytes. With signature and version that makes the 30 of kLocalSize; the
    // central record adds 22 more to reach kCentralSize, 46. The name and data come on top.
    QByteArray common; // what both records say, in the same order
    put16(common, kUtf8Names);
    put16(common, store ? kStored : kDeflated);
    put16(common, 0);
    put16(common, kDosDate);
    put32(common, crcOf(entry.data));
    put32(common, quint32(body.size()));
    put32(common, quint32(entry.data.size()));
    put16(common, quint32(name.size()));
    put16(common, 0);
    put32(out, kLocalSignature);
    put16(out, kVersionNeeded);
    out.append(common).append(name).append(body);
    put32(central, kCentralSignature);
    put16(central, kMadeByUnix);
    put16(central, kVersionNeeded);
    central.append(common);
    put16(central, 0); // comment
    put16(central, 0); // disk
    put16(central, 0); // internal attributes
    put32(central, kUnixRegular << 16);
    put32(central, offset);
    central.append(name);
    // Keeping the sum below 2 GiB means that offsets and sizes fit their 32-bit fields.
    return out.size() + central.size() < std::numeric_limits<qint32>::max();
}

} // namespace

QByteArray ZipWriter::write(const std::vector<ZipEntry>& entries) {
    // The end record counts entries in 16 bits. An empty list is no failure: it gives a 22-byte
    // archive of the end record alone.
    if (entries.size() > 0xffff) {
        return {};
    }
    QByteArray out;
    QByteArray central;
    for (const ZipEntry& entry : entries) {
        if (!appendEntry(entry, out, central)) {
            return {};
        }
    }
    const quint32 centralAt = quint32(out.size());
    out.append(central);
    put32(out, kEndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

namespace {

// Little-endian fields of the archive, read only within its bounds.
class Fields {
public:
    // Holds a reference, so the archive must outlive this object.
    explicit Fields(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 size() const { return m_bytes.size(); }
    bool has(qint64 at, qint64 length) const {
        // Compares by subtraction, so that a huge length cannot overflow a sum. With size 100, at
        // 90 and length 10 pass, length 11 does not.
        return at >= 0 && length >= 0 && at <= size() && length <= size() - at;
    }
    // No bounds check here beyond QByteArray's own: callers first establish the range, through
    // has() or, in findEnd, the loop limits.
    quint32 u16(qint64 at) const { return byte(at) | byte(at + 1) << 8; }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
    QByteArray bytes(qint64 at, qint64 length) const { return m_bytes.mid(at, length); }
    const char* data(qint64 at) const { return m_bytes.constData() + at; }

private:
    // Without the quint8 step a byte such as 0xff could be sign-extended and spoil the bits above
    // it.
    quint32 byte(qint64 at) const { return quint8(m_bytes.at(qsizetype(at))); }
    const QByteArray& m_bytes;
};

// Filled in two steps: readCentral sets everything but dataAt, which checkLocal adds. Sizes and
// offsets are 64-bit so that sums of 32-bit fields do not wrap.
struct CentralEntry {
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 localAt = 0;
    QByteArray name;
    qint64 dataAt = 0; // from the local header
};

using Problem = ZipReader::Problem;

// The end record, which must close the archive; its position, or -1.
qint64 findEnd(const Fields& f) {
    // A comment of up to 0xffff bytes may follow the end record, hence the backward search. A
    // signature counts only if its comment length reaches exactly to the end of the archive. Under
    // 22 bytes the loop never runs.
    const qint64 earliest = std::max<qint64>(0, f.size() - kEndSize - 0xffff);
    for (qint64 at = f.size() - kEndSize; at >= earliest; --at) {
        if (f.u32(at) == kEndSignature && at + kEndSize + f.u16(at + 20) == f.size()) {
            return at;
        }
    }
    return -1;
}

// Only the flags for UTF-8 names and deflate's own options; no encryption, no trailing sizes.
bool plainFlags(quint32 flags) {
    // For example 0x0806 passes, while 0x0808 leaves 0x8 and is refused.
    return (flags & ~quint32(kUtf8Names | 0x6)) == 0;
}

// On success, at has moved past the whole record, ready for the next call.
Problem readCentral(const Fields& f, qint64& at, CentralEntry& e) {
    if (!f.has(at, kCentralSize) || f.u32(at) != kCentralSignature) {
        return Problem::Damaged;
    }
    const quint32 madeBy = f.u16(at + 4);
    e.flags = quint16(f.u16(at + 8));
    e.method = quint16(f.u16(at + 10));
    e.crc = f.u32(at + 16);
    e.packedSize = f.u32(at + 20);
    e.size = f.u32(at + 24);
    const quint32 nameLength = f.u16(at + 28);
    const qint64 rest = qint64(nameLength) + f.u16(at + 30) + f.u16(at + 32);
    const quint32 attributes = f.u32(at + 38);
    e.localAt = f.u32(at + 42);
    if (f.u16(at + 34) != 0 || !f.has(at + kCentralSize, rest)) {
        return Problem::Damaged;
    }
    e.name = f.bytes(at + kCentralSize, nameLength);
    at += kCentralSize + rest;
    if (madeBy >> 8 == 3 && (attributes >> 16 & kUnixFileType) == kUnixLink) {
        return Problem::UnexpectedEntry; // a link
    }
    // The equal sizes matter for stored data: checkLocal bounds packedSize, but read() copies size
    // bytes.
    const bool known = e.method == kDeflated || (e.method == kStored && e.packedSize == e.size);
    return known && plainFlags(e.flags) ? Problem::None : Problem::Damaged;
}

// The local header must say what the central directory says.
Problem checkLocal(const Fields& f, qint64 centralAt, CentralEntry& e) {
    const qint64 at = e.localAt;
    if (!f.has(at, kLocalSize) || f.u32(at) != kLocalSignature) {
        return Problem::Damaged;
    }
    const quint32 nameLength = f.u16(at + 26);
    const bool same = f.u16(at + 6) == e.flags && f.u16(at + 8) == e.method &&
                      f.u32(at + 14) == e.crc && f.u32(at + 18) == e.packedSize &&
                      f.u32(at + 22) == e.size && nameLength == quint32(e.name.size()) &&
                      f.bytes(at + kLocalSize, nameLength) == e.name;
    // The extra field's length comes from the local header, as it may differ from the central one.
    e.dataAt = at + kLocalSize + nameLength + f.u16(at + 28);
    // Data must end before the central directory. Testing dataAt first keeps the subtraction from
    // going negative.
    if (!same || e.dataAt > centralAt || e.packedSize > centralAt - e.dataAt) {
        return Problem::Damaged;
    }
    return Problem::None;
}

Problem readEntries(const Fields& f, const ZipReader::Limits& limits,
                    std::vector<CentralEntry>& entries, qint64& centralAt) {
    const qint64 end = findEnd(f);
    if (end < 0) {
        return Problem::Damaged;
    }
    const quint32 count = f.u16(end + 10);
    centralAt = f.u32(end + 16);
    // Only single-disk archives pass, and the central directory must end exactly where the end
    // record begins.
    if (f.u16(end + 4) != 0 || f.u16(end + 6) != 0 || f.u16(end + 8) != count ||
        centralAt + qint64(f.u32(end + 12)) != end) {
        return Problem::Damaged;
    }
    if (count > quint32(limits.maxEntries)) {
        return Problem::UnexpectedEntry;
    }
    qint64 at = centralAt;
    qint64 total = 0;
    QSet<QByteArray> seen;
    for (quint32 i = 0; i < count; ++i) {
        CentralEntry e;
        if (const Problem p = readCentral(f, at, e); p != Problem::None) {
            return p;
        }
        // Without an allowed function every name is refused. Duplicates are compared as raw bytes,
        // before decoding.
        if (!limits.allowed || !limits.allowed(QString::fromUtf8(e.name)) ||
            seen.contains(e.name)) {
            return Problem::UnexpectedEntry;
        }
        seen.insert(e.name);
        total += e.size;
        // Checked on declared sizes, before anything is inflated: with a budget of 100, entries of
        // 60 and 50 fail at the second, at 110. The default budget of 0 admits only empty entries.
        if (total > limits.budgetBytes) {
            return Problem::TooLarge;
        }
        entries.push_back(std::move(e));
    }
    // Bytes left between the last counted record and the end record are refused too.
    return at == end ? Problem::None : Problem::Damaged;
}

// No two entries' data may share bytes (one stream counted many times is a bomb too).
bool apart(std::vector<CentralEntry> entries) {
    // Sorts its own copy, so the caller keeps the directory's order. Once sorted, comparing
    // neighbours is enough: if one entry's data ends at 45, the next local header may start at 45
    // but not at 44.
    std::sort(entries.begin(), entries.end(),
              [](const CentralEntry& a, const CentralEntry& b) { return a.localAt < b.localAt; });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].localAt < entries[i - 1].dataAt + entries[i - 1].packedSize) {
            return false;
        }
    }
    return true;
}

} // namespace

ZipReader::Result ZipReader::read(const QByteArray& archive, const Limits& limits) {
    const Fields f(archive);
    std::vector<CentralEntry> central;
    qint64 centralAt = 0;
    if (const Problem p = readEntries(f, limits, central, centralAt); p != Problem::None) {
        return {p, {}};
    }
    // This pass has to finish before apart(), which needs every dataAt.
    for (CentralEntry& e : central) {
        if (checkLocal(f, centralAt, e) != Problem::None) {
            return {Problem::Damaged, {}};
        }
    }
    if (!apart(central)) {
        return {Problem::Damaged, {}};
    }
    Result result;
    for (const CentralEntry& e : central) {
        ZipEntry entry{QString::fromUtf8(e.name), {}};
        if (e.method == kStored) {
            entry.data = f.bytes(e.dataAt, e.size);
        } else if (!inflateExactly(f.data(e.dataAt), e.packedSize, e.size, entry.data)) {
            return {Problem::Damaged, {}};
        }
        // The CRC covers the unpacked contents, so it is checked for stored and deflated entries
        // alike.
        if (crcOf(entry.data) != e.crc) {
            return {Problem::Damaged, {}};
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace pelomir
