#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace pelomir::test {

// Absolute path of a file in tests/fixtures/.
QString fixturePath(const QString& name);
// The bytes of a fixture; empty, with a warning, when it cannot be read.
QByteArray fixtureBytes(const QString& name);

// The picture in a file format Qt writes ("PNG", "JPEG", ...), at a quality when one is given;
// progressive: scan after scan, where the format can.
QByteArray encoded(const QImage& image, const char* format = "PNG", int quality = -1,
                   bool progressive = false);
// A picture of one colour, RGB32.
QImage filled(QSize size, QColor colour);
// Premultiplied noise: each pixel's alpha drawn by alphaOf, then its colour at random within it.
QImage premultipliedNoise(QSize size, quint32 seed,
                          const std::function<int(QRandomGenerator&)>& alphaOf);

// Pictures made at test time so that no big file is committed. The left half is red and the
// right half blue; both compress to little, so they are quick to make.
QByteArray makeLargeJpeg(QSize size);
QByteArray makeLargePng(QSize size);
// One bit a pixel, black on the left and white on the right: a few kilobytes for 144
// megapixels.
QByteArray makeLargeOneBitPng(QSize size);

// An 8-bit RGB PNG written by libpng, interlaced (Adam7) or not.
QByteArray makeRgbPng(const QImage& image, bool interlaced);

// One-pixel black and white columns in the given Qt format ("png", "jpeg", ...): shrinking
// them well gives an even grey, shrinking them badly gives black or white. oneBit: stored
// with one bit a pixel, where the format can.
QByteArray makeStripes(QSize size, const char* format, bool oneBit = false);

// An interlaced GIF, each row in its own colour (rowColour) of a 256-colour table; at most
// 256 rows.
QByteArray makeInterlacedGif(QSize size);
// GIF image data (minimum code size, sub-blocks, terminator) sending each index as a 9-bit
// literal, with a clear code often enough that the codes never grow.
QByteArray gifLiterals(const std::vector<uchar>& indices);
// Peak signal-to-noise ratio of b against a over red, green and blue, in dB; 99 when equal.
double psnr(const QImage& a, const QImage& b);
QRgb rowColour(int y);

// A PNG whose header declares `declared` pixels, with a valid checksum, but whose data holds
// almost nothing: a picture bomb when the size is huge.
QByteArray makePngHeader(QSize declared);

// One PNG chunk: length, type, body and checksum.
QByteArray pngChunk(const char* type, const QByteArray& body);
// The PNG with the chunks put right after its header chunk.
QByteArray withPngChunks(const QByteArray& png, const QByteArray& chunks);

} // namespace pelomir::test
