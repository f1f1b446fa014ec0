/*
 * Encodes an image to JPEG in memory, then writes it with plain system calls. anchorSave() syncs
 * the file under its final name, while writeDurably() puts the same synced write under a temporary
 * name first, then renames it and syncs the folder.
 */
#include "bench/SaveAnchor.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

namespace pelomir::bench {

QByteArray cjpegLikeJpeg(const QImage& rgb) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // jpeg_set_defaults() chose subsampled chroma, so this has to follow it; factors of 1 keep
    // colour at full resolution.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Asked for row by row because QImage pads rows to 4 bytes: 150 pixels take 450 bytes but
        // occupy 452.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    // jpeg_mem_dest() allocated this buffer with malloc and leaves it to the caller; QByteArray
    // has its own copy by now.
    std::free(out);
    return bytes;
}

bool writeSynced(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    qsizetype done = 0;
    // write() may accept only part of the data, so continue from where it stopped; a failure
    // leaves done short, which makes the result false.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            break;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    // close() comes first so that the descriptor is released even when the sync or a write failed.
    return ::close(fd) == 0 && synced && done == bytes.size();
}

bool writeDurably(const QString& path, const QByteArray& bytes) {
    const QString temp = path + QStringLiteral(".part");
    if (!writeSynced(temp, bytes) || std::rename(QFile::encodeName(temp).constData(),
                                                 QFile::encodeName(path).constData()) != 0) {
        return false;
    }
    // Syncing the file doesn't cover its directory entry; without this the new name could be lost
    // in a power cut.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    return fd >= 0 && ::close(fd) == 0 && synced;
}

bool anchorSave(const QImage& rgb, const QString& path) {
    const QByteArray jpeg = cjpegLikeJpeg(rgb);
    return !jpeg.isEmpty() && writeSynced(path, jpeg);
}

} // namespace pelomir::bench
