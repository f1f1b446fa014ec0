/*
 * Makes synthetic pictures and encodes them in memory. photoLike() adds a wave for the columns, a
 * wave for the rows and noise from a fixed seed, so a given size yields the same pixels each time.
 * jpegWithin() calls encodePicture() at falling quality until the bytes fit.
 */
#include "bench/BenchPictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace pelomir::bench {

namespace {

// One wave for each column or row: a broad swell plus a finer ripple.
std::vector<int> waves(int length, double broadPeriod, double finePeriod) {
    std::vector<int> wave(size_t(std::max(length, 0)));
    for (int i = 0; i < length; ++i) {
        // The two amplitudes bound each value to 48 + 14 = 62 either way.
        wave[size_t(i)] =
            int(48 * qSin(2 * M_PI * i / broadPeriod) + 14 * qSin(2 * M_PI * i / finePeriod));
    }
    return wave;
}

int channel(int value) {
    return std::clamp(value, 0, 255);
}

} // namespace

QImage photoLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    const std::vector<int> across = waves(w, w / 2.7, 37.0);
    const std::vector<int> down = waves(h, h / 1.9, 23.0);
    // The start must not be zero, since xorshift would then yield zeros for ever.
    quint32 noise = 0x9e3779b9u;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int d = down[size_t(y)];
        for (int x = 0; x < w; ++x) {
            // xorshift32: cheap noise of about +-3 levels
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int n = int(noise % 7) - 3;
            const int a = across[size_t(x)];
            // Red reaches at most 118 + 62 + 31 + 3 = 214. Blue also climbs by nearly 60 levels
            // from the left edge to the right.
            row[x] = qRgb(channel(118 + a + d / 2 + n), channel(112 + d - a / 2 + n),
                          channel(96 + (a + d) / 3 + x * 60 / w + n));
        }
    }
    return image;
}

QByteArray encodePicture(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        qWarning("cannot encode a bench picture as %s: %s", format,
                 qPrintable(writer.errorString()));
        // Drops any bytes written before the failure, so callers see an empty array and not part
        // of a file.
        return {};
    }
    return bytes;
}

QByteArray jpegWithin(const QImage& image, qsizetype maxBytes) {
    QByteArray best;
    // Tries 100, 98, 96 and so on. Quality 10 is the last try and is returned whatever its size; a
    // failed encoding is empty, so it counts as fitting and ends the search.
    for (int quality = 100; quality >= 10; quality -= 2) {
        best = encodePicture(image, "jpeg", quality);
        if (best.size() <= maxBytes) {
            break;
        }
    }
    return best;
}

} // namespace pelomir::bench
