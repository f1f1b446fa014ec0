/*
 * Encodes frames, reads the result back and compares it with what went in, for the GIF pixel
 * compression on its own, for whole GIFs and for whole WebPs. The flat frames have few enough
 * colours for a GIF to return them exactly, and serve the WebP test too. A picture of many colours
 * and the WebP frames are held to a signal-to-noise floor instead.
 */
#include "platform/imaging/GifEncoder.h"
#include "platform/imaging/GifLzw.h"
#include "platform/imaging/GifLzwWriter.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/WebpAnimationWriter.h"
#include "support/TestPictures.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>

using namespace pelomir;
using namespace pelomir::test;

namespace {

// A few flat colours, one square of them moved along, a corner cleared as it goes.
std::vector<QImage> flatFrames(int count) {
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        // Comparing two images also compares their formats, so the exact GIF test relies on this
        // being the one the decoder gives.
        QImage frame(QSize(40, 30), QImage::Format_ARGB32_Premultiplied);
        frame.fill(QColor(30, 60, 200));
        QPainter p(&frame);
        p.fillRect(QRect(3 * i, 5, 10, 10), QColor(250, 200, 0));
        // Drawn over as usual, a transparent fill would change nothing; Source writes the clear
        // pixels themselves.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 6, 6 - i), Qt::transparent);   // vanishes less each frame
        // With the corner above, pixels turn both from clear to solid and from solid to clear.
        // That corner is 6 - i rows high, so it is gone after six frames.
        p.fillRect(QRect(34, 24, 6, 1 + i), Qt::transparent); // grows each frame
        p.end();
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

class AnimationWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // kinds may not exceed 2 to the power of minCodeSize: with 2, indices run from 0 to 3 and 4 is
    // already the clear code.
    void lzwReadsBack_data() {
        QTest::addColumn<int>("minCodeSize");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kinds");
        QTest::newRow("nothing") << 2 << 0 << 4;
        QTest::newRow("one pixel") << 2 << 1 << 4;
        QTest::newRow("two colours, long runs fill the table") << 2 << 200000 << 2;
        QTest::newRow("noise of 256: many clears") << 8 << 100000 << 256;
        QTest::newRow("16 colours") << 4 << 50000 << 16;
    }
    void lzwReadsBack() {
        QFETCH(int, minCodeSize);
        QFETCH(int, count);
        QFETCH(int, kinds);
        QRandomGenerator random(7);
        std::vector<uchar> indices(static_cast<size_t>(count));
        // Seven times in eight a pixel repeats the one before; the first has none before it and is
        // drawn at random.
        for (int i = 0; i < count; ++i) {
            // runs of random length, so that strings grow long as well as short
            indices[size_t(i)] = i > 0 && random.bounded(8) != 0 ? indices[size_t(i - 1)]
                                                                 : uchar(random.bounded(kinds));
        }
        const QByteArray data = gifLzwData(indices.data(), count, minCodeSize);
        QCOMPARE(int(uchar(data[0])), minCodeSize);
        const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
        // Starts at 1, past the code size byte checked above.
        GifLzw reader(bytes, data.size(), 1, minCodeSize);
        std::vector<uchar> back(static_cast<size_t>(count));
        QVERIFY(reader.read(back.data(), count));
        QVERIFY(back == indices);
    }

    // Few colours come back exactly, transparency and all, with the delays and the loops.
    void gifReadsBackExactly_data() {
        QTest::addColumn<int>("plays");
        QTest::newRow("for ever") << 0;
        QTest::newRow("once") << 1;
        QTest::newRow("three times") << 3;
    }
    void gifReadsBackExactly() {
        QFETCH(int, plays);
        const std::vector<QImage> frames = flatFrames(5);
        GifEncoder encoder(frames[0].size(), plays);
        for (size_t i = 0; i < frames.size(); ++i) {
            // Multiples of 10, as a GIF counts in hundredths of a second: 125 ms could not come
            // back exactly.
            encoder.add(frames[i], 100 + 20 * int(i));
        }
        const DecodedAnimation back = PictureDecoder::decodeAnimation(encoder.finish());
        QVERIFY(back.ok());
        QCOMPARE(back.animation.count(), 5);
        QCOMPARE(back.animation.plays, plays);
        QCOMPARE(back.animation.delays, (std::vector<int>{100, 120, 140, 160, 180}));
        for (size_t i = 0; i < frames.size(); ++i) {
            QCOMPARE(back.animation.frames[i], frames[i]);
        }
    }

    // A photograph's many colours: close to the truth, and where nothing moved the pixels stay
    // exactly as they were (the dither does not crawl).
    void gifOfManyColoursHoldsStill() {
        const QImage photo =
            premultipliedNoise(QSize(64, 64), 3, [](QRandomGenerator&) { return 255; });
        // Shrinking and smoothing turns the noise into soft gradients, with far more shades than a
        // palette holds.
        QImage smooth =
            photo.scaled(16, 16).scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<QImage> frames;
        for (int i = 0; i < 3; ++i) {
            QImage frame = smooth.copy();
            // The unnamed painter is gone by the end of the statement, so the frame is complete
            // when it is stored.
            QPainter(&frame).fillRect(QRect(10 + 8 * i, 10, 8, 8), QColor(255, 255, 255));
            frames.push_back(frame);
        }
        GifEncoder encoder(smooth.size(), 0);
        for (const QImage& frame : frames) {
            encoder.add(frame, 100);
        }
        const DecodedAnimation back = PictureDecoder::decodeAnimation(encoder.finish());
        QVERIFY(back.ok());
        const std::vector<QImage>& got = back.animation.frames;
        for (size_t i = 0; i < frames.size(); ++i) {
            QVERIFY2(psnr(got[i], frames[i]) > 27, // 255 colours for a cube full of them
                     qPrintable(QString::number(psnr(got[i], frames[i]))));
        }
        // The last square ends at x = 33 and y = 17, short of this corner.
        const QRect still(40, 30, 24, 34); // no square ever reaches it
        // Compared with the first decoded frame, not the source, since dithering changes pixels
        // but must do so alike each time.
        QCOMPARE(got[1].copy(still), got[0].copy(still));
        QCOMPARE(got[2].copy(still), got[0].copy(still));
    }

    void webpReadsBack_data() {
        QTest::addColumn<bool>("lossless");
        QTest::newRow("lossy") << false;
        QTest::newRow("lossless") << true;
    }
    void webpReadsBack() {
        QFETCH(bool, lossless);
        const std::vector<QImage> frames = flatFrames(4);
        WebpAnimationWriter writer(frames[0].size(), 2, lossless);
        for (const QImage& frame : frames) {
            QVERIFY(writer.add(frame, 150));
        }
        const DecodedAnimation back = PictureDecoder::decodeAnimation(writer.finish());
        QVERIFY(back.ok());
        QCOMPARE(back.animation.count(), 4);
        QCOMPARE(back.animation.plays, 2);
        // Round brackets make four values of 150; braces would make the two values 4 and 150.
        QCOMPARE(back.animation.delays, (std::vector<int>(4, 150)));
        for (size_t i = 0; i < frames.size(); ++i) {
            const double quality = psnr(back.animation.frames[i], frames[i]);
            QVERIFY2(quality > (lossless ? 90 : 22), qPrintable(QString::number(quality)));
            // The clear corner is still 6 - 3 = 3 rows high in the fourth frame, so this pixel is
            // transparent in all four.
            QCOMPARE(qAlpha(back.animation.frames[i].pixel(0, 0)), i < 6 ? 0 : 255);
            QCOMPARE(qAlpha(back.animation.frames[i].pixel(20, 20)), 255);
        }
    }
};

QTEST_GUILESS_MAIN(AnimationWriterTest)
#include "AnimationWriterTest.moc"
