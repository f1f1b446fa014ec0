/*
 * Makes pictures in memory that are small as files but claim large dimensions or take many passes
 * to decode. The progressive JPEG is a real one, written by libjpeg from a scan script, while the
 * JPEG, TIFF and BMP heads announce pixels that are not there. The TIFF makers only list their
 * directory entries and leave the layout and offsets to one shared writer. The deflate ones hold a
 * single repeated byte value, which compresses to almost nothing.
 */
#include "support/CostlyPictures.h"

#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace pelomir::test {

namespace {

// Every prefix of this script is a valid progression: the DC and then each AC coefficient
// sent a bit at a time, the highest bits of all first.
std::vector<jpeg_scan_info> bitByBit(int scans) {
    // Ten bits of 64 coefficients make 640 scans, so the count asked for must be from 1 to 640.
    constexpr int kTopBit = 9;
    std::vector<jpeg_scan_info> script;
    for (int bit = kTopBit; bit >= 0; --bit) {
        for (int k = 0; k < DCTSIZE2; ++k) {
            // 0 marks a coefficient's first scan; a later one names the bit already sent. Scan 65
            // thus refines the DC from bit 9 to bit 8.
            const int ah = bit == kTopBit ? 0 : bit + 1;
            script.push_back({1, {0, 0, 0, 0}, k, k, ah, bit});
        }
    }
    script.resize(size_t(scans));
    return script;
}

struct TiffEntry {
    quint16 tag;
    quint16 type; // 3: 16 bits, 4: 32 bits
    std::vector<quint32> values;
};

constexpr quint32 kAtData = 0xffffffffu; // a value to be the data's offset

// A little-endian TIFF of one directory, its values that do not fit an entry after it, then
// the data, which every offset tagged kAtData points at.
QByteArray tiffFile(const std::vector<TiffEntry>& entries, const QByteArray& data) {
    const auto width = [](const TiffEntry& e) { return (e.type == 3 ? 2u : 4u) * e.values.size(); };
    // File header, entry count, 12 bytes per entry and the offset of the next directory. Ten
    // entries put the extra values at 134.
    quint32 extra = 8 + 2 + 12 * quint32(entries.size()) + 4;
    quint32 dataAt = extra;
    // The sizes are added up before anything is written, because an entry holding kAtData needs
    // the final offset. Three 16-bit values take 6 bytes and move the data from 134 to 140.
    for (const TiffEntry& e : entries) {
        dataAt += width(e) > 4 ? quint32(width(e)) : 0;
    }
    QByteArray head("II*\0\x08\0\0\0", 8);
    QByteArray tail;
    const auto put = [](QByteArray& out, quint32 v, int bytes) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, bytes);
    };
    put(head, quint32(entries.size()), 2);
    for (const TiffEntry& e : entries) {
        put(head, e.tag, 2);
        put(head, e.type, 2);
        put(head, quint32(e.values.size()), 4);
        QByteArray values;
        for (const quint32 v : e.values) {
            put(values, v == kAtData ? dataAt : v, e.type == 3 ? 2 : 4);
        }
        // TIFF keeps values of up to 4 bytes in the entry itself, padded with zeros; longer ones
        // go to the tail and the entry holds their offset.
        if (values.size() > 4) {
            put(head, extra + quint32(tail.size()), 4);
            tail += values;
        } else {
            head += values.leftJustified(4, '\0');
        }
    }
    // A next-directory offset of 0 ends the chain.
    put(head, 0, 4);
    return head + tail + data;
}

} // namespace

QByteArray makeProgressiveJpeg(QSize size, int scans) {
    // libjpeg keeps only a pointer to the script, so the vector has to live until the compression
    // is finished.
    std::vector<jpeg_scan_info> script = bitByBit(scans);

    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The standard handler exits the process on an error, so a script libjpeg rejects ends the
    // whole test run.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    // Quality 100 brings the quantisation steps down to 1, which leaves detail in the low bits for
    // the late scans.
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Set after jpeg_set_defaults(), which clears the scan script.
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < size.width(); ++x) {
            // A slanted ramp that wraps at 256, so the blocks are not flat: x 10 in row 2 gives
            // 96.
            row[size_t(x)] = JSAMPLE((x * 7 + int(cinfo.next_scanline) * 13) % 256);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer was allocated by jpeg_mem_dest() and belongs to the caller, so it is copied and
    // then freed here.
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// Just the start marker, a progressive frame header, one DC scan header and 64 zero bytes, without
// any tables. Each side must fit 16 bits.
QByteArray makeProgressiveJpegHeader(QSize size) {
    auto be16 = [](int v) {
        QByteArray out(2, '\0');
        out[0] = char(v >> 8);
        out[1] = char(v & 0xff);
        return out;
    };
    const QByteArray frame = QByteArray("\x08", 1) + be16(size.height()) + be16(size.width()) +
                             QByteArray("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
    const QByteArray scan("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10);
    // A segment's length counts its own two bytes: the frame's 15 bytes are announced as 17.
    return QByteArray("\xff\xd8\xff\xc2", 4) + be16(int(frame.size()) + 2) + frame +
           QByteArray("\xff\xda", 2) + be16(int(scan.size()) + 2) + scan + QByteArray(64, '\0');
}

// With a tileSide above 0 the picture is cut into RGB tiles; otherwise it is three separate colour
// planes of one strip each.
QByteArray makeDeflateTiff(QSize size, int tileSide, int orientation) {
    const bool tiled = tileSide > 0;
    const qint64 blockBytes =
        tiled ? qint64(tileSide) * tileSide * 3 : qint64(size.width()) * size.height();
    // qCompress() puts a 4-byte length of its own before the zlib stream, which TIFF readers would
    // not understand.
    const QByteArray block = qCompress(QByteArray(qsizetype(blockBytes), '\x60'), 9).sliced(4);
    // Rounded up, so that a partial tile at the edge counts: a width of 1000 with tiles of 256
    // gives 4.
    const quint32 across = tiled ? quint32((size.width() + tileSide - 1) / tileSide) : 1;
    const quint32 down = tiled ? quint32((size.height() + tileSide - 1) / tileSide) : 1;
    const size_t blocks = tiled ? size_t(across * down) : 3;
    // Every tile or plane points at the same compressed block, so another one adds only 8 bytes of
    // offset and count.
    const std::vector<quint32> offsets(blocks, kAtData);
    const std::vector<quint32> counts(blocks, quint32(block.size()));
    std::vector<TiffEntry> entries{{256, 4, {quint32(size.width())}},
                                   {257, 4, {quint32(size.height())}},
                                   {258, 3, {8, 8, 8}},
                                   {259, 3, {8}}, // deflate
                                   {262, 3, {2}}, // RGB
                                   {274, 3, {quint32(orientation)}}};
    if (tiled) {
        entries.push_back({277, 3, {3}});
        entries.push_back({284, 3, {1}});
        entries.push_back({322, 4, {quint32(tileSide)}});
        entries.push_back({323, 4, {quint32(tileSide)}});
        entries.push_back({324, 4, offsets});
        entries.push_back({325, 4, counts});
    } else {
        entries.push_back({273, 4, offsets});
        entries.push_back({277, 3, {3}});
        entries.push_back({278, 4, {quint32(size.height())}});
        entries.push_back({279, 4, counts});
        entries.push_back({284, 3, {2}}); // planes apart
    }
    return tiffFile(entries, block);
}

QByteArray makeYCbCrTiff(QSize size) {
    // Each 2 by 2 square has four Y samples, one Cb and one Cr, so 100 by 100 pixels take 15000
    // bytes. Both sides should be even.
    const qint64 bytes = qint64(size.width()) * size.height() * 3 / 2; // 4:2:0
    const QByteArray block = qCompress(QByteArray(qsizetype(bytes), '\x80'), 9).sliced(4);
    return tiffFile({{256, 4, {quint32(size.width())}},
                     {257, 4, {quint32(size.height())}},
                     {258, 3, {8, 8, 8}},
                     {259, 3, {8}},
                     {262, 3, {6}}, // YCbCr
                     {273, 4, {kAtData}},
                     {277, 3, {3}},
                     {278, 4, {quint32(size.height())}},
                     {279, 4, {quint32(block.size())}},
                     {530, 3, {2, 2}}},
                    block);
}

// The strip is announced at full length but its offset is the end of the file. With these nine
// entries the file is 128 bytes whatever the size.
QByteArray makeUncompressedTiffHead(QSize size) {
    const quint32 bytes = quint32(qint64(size.width()) * size.height() * 3);
    return tiffFile({{256, 4, {quint32(size.width())}},
                     {257, 4, {quint32(size.height())}},
                     {258, 3, {8, 8, 8}},
                     {259, 3, {1}},
                     {262, 3, {2}},
                     {273, 4, {kAtData}},
                     {277, 3, {3}},
                     {278, 4, {quint32(size.height())}},
                     {279, 4, {bytes}}},
                    {});
}

QByteArray makeBmpHead(QSize size, int bitCount, int compression) {
    const auto put = [](QByteArray& out, quint32 v, int bytes) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, bytes);
    };
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits take 30 and become 32.
    const quint32 stride = quint32((qint64(size.width()) * bitCount + 31) / 32 * 4);
    // Four bytes per colour: 8 bits need 256 colours, or 1024 bytes. Deeper pictures have no
    // palette.
    const quint32 palette = bitCount <= 8 ? 4u << bitCount : 0;
    const quint32 pixelsAt = 14 + 40 + palette;
    QByteArray out("BM", 2);
    // The file size counts the pixel rows too, although the output stops where they would begin.
    put(out, pixelsAt + stride * quint32(size.height()), 4);
    put(out, 0, 4);
    put(out, pixelsAt, 4);
    for (const quint32 v : {40u, quint32(size.width()), quint32(size.height())}) {
        put(out, v, 4);
    }
    put(out, 1, 2);
    put(out, quint32(bitCount), 2);
    for (const quint32 v : {quint32(compression), 0u, 2835u, 2835u, 0u, 0u}) {
        put(out, v, 4);
    }
    for (quint32 i = 0; i < palette / 4; ++i) {
        // Equal blue, green and red make a grey ramp: entry 5 is 0x050505.
        put(out, i * 0x010101u, 4);
    }
    return out;
}

} // namespace pelomir::test
