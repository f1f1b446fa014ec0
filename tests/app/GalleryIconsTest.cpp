/*
 * Checks the pictures that galleryIcons() lists: their labels and resources are distinct, each
 * decodes to the expected size with real transparency, and the frames are open in the middle and
 * solid near the rim. The two data-driven tests get one row per icon, named by its resource, so a
 * failure tells which picture is wrong. They load pictures through decoded(), and the frame test
 * reads rings of pixels through alphaAround().
 */
#include "app/GalleryIcons.h"

#include "platform/imaging/PictureDecoder.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace pelomir;

// QTest::addColumn and QFETCH carry the icon in a QVariant, which needs the type registered; the
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(GalleryIcon)

namespace {

// A resource that cannot be opened and one that cannot be decoded both give a null image, so
// callers check isNull() before reading pixels.
QImage decoded(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const DecodedPicture picture =
        PictureDecoder::decode(file.readAll(), QSize(2048, 2048), DisplayMode::Fit);
    return picture.ok() ? picture.image : QImage();
}

// Alpha of the pixels on the circle of `radius` about the centre, one per degree.
QList<int> alphaAround(const QImage& image, double radius) {
    QList<int> alphas;
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    for (int deg = 0; deg < 360; ++deg) {
        const double a = deg * std::numbers::pi / 180;
        // Rounded to the nearest pixel: with width 1024 and radius 460.8, degree 0 reads x = 973.
        // Radius 0 reads the centre pixel 360 times. The radius must stay below half the side, or
        // pixel() is asked for a point outside the image.
        const QPoint at = (c + QPointF(std::cos(a), std::sin(a)) * radius).toPoint();
        alphas.append(qAlpha(image.pixel(at)));
    }
    return alphas;
}

} // namespace

class GalleryIconsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listing() {
        const auto& icons = galleryIcons();
        QSet<QString> labels;
        QSet<QString> resources;
        int frames = 0;
        for (const GalleryIcon& icon : icons) {
            QVERIFY(!icon.label.trimmed().isEmpty());
            labels.insert(icon.label);
            resources.insert(icon.resource);
            frames += icon.spot.kind == IconSpot::Kind::Frame ? 1 : 0;
        }
        // A set drops duplicates, so equal sizes mean that no two icons share a label.
        QCOMPARE(labels.size(), qsizetype(icons.size()));
        QCOMPARE(resources.size(), qsizetype(icons.size()));
        QVERIFY(icons.size() - size_t(frames) >= 12);
        QVERIFY(frames >= 2);
    }

    void iconDecodesWithTransparency_data() {
        QTest::addColumn<GalleryIcon>("icon");
        for (const GalleryIcon& icon : galleryIcons()) {
            QTest::newRow(qPrintable(icon.resource)) << icon;
        }
    }

    void iconDecodesWithTransparency() {
        QFETCH(GalleryIcon, icon);
        QVERIFY(QFile::exists(icon.resource));
        const QImage image = decoded(icon.resource);
        QVERIFY(!image.isNull());
        QVERIFY(image.hasAlphaChannel());
        if (icon.spot.kind == IconSpot::Kind::Frame) {
            QCOMPARE(image.size(), QSize(1024, 1024));
        } else {
            // Only the longer side is fixed at 512; the shorter may go down to 256, so an icon is
            // at most twice as long as it is wide.
            QCOMPARE(std::max(image.width(), image.height()), 512);
            QVERIFY(std::min(image.width(), image.height()) >= 256);
        }
        // Every fourth pixel in both directions is enough for a share: a 1024 by 1024 frame gives
        // 256 * 256 = 65536 samples, and more than 6553 must be fully clear and as many fully
        // opaque. Half-transparent pixels count for neither.
        int clear = 0;
        int solid = 0;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4) {
                const int a = qAlpha(image.pixel(x, y));
                clear += a == 0 ? 1 : 0;
                solid += a == 255 ? 1 : 0;
            }
        }
        const int samples = (image.width() / 4) * (image.height() / 4);
        QVERIFY2(clear > samples / 10, "too little of it is transparent");
        QVERIFY2(solid > samples / 10, "too little of it is opaque");
    }

    void frameLeavesTheMiddleClear_data() {
        QTest::addColumn<GalleryIcon>("icon");
        for (const GalleryIcon& icon : galleryIcons()) {
            if (icon.spot.kind == IconSpot::Kind::Frame) {
                QTest::newRow(qPrintable(icon.resource)) << icon;
            }
        }
    }

    void frameLeavesTheMiddleClear() {
        QFETCH(GalleryIcon, icon);
        const QImage image = decoded(icon.resource);
        QVERIFY(!image.isNull());
        const int w = image.width();
        // For a width of 1024 these are the centre and rings at 204.8 and 358.4 pixels. The width
        // serves for both directions because iconDecodesWithTransparency holds frames to a square.
        for (const double r : {0.0, 0.2 * w, 0.35 * w}) {
            for (const int a : alphaAround(image, r)) {
                QCOMPARE(a, 0);
            }
        }
        const QList<int> edge = alphaAround(image, 0.45 * w);
        // Alpha from 250 counts as opaque, so slightly soft pixels pass, and up to 30 of the 360
        // degrees may be gaps in the frame's outline.
        const auto opaque = std::count_if(edge.begin(), edge.end(), [](int a) { return a >= 250; });
        QVERIFY2(opaque >= 330, qPrintable(QString("%1 of 360 opaque").arg(opaque)));
    }
};

// The tests need QImage but no window, so they run without a display.
QTEST_GUILESS_MAIN(GalleryIconsTest)
#include "GalleryIconsTest.moc"
