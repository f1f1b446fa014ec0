#include "features/AvatarRenderer.h"

#include <QPainter>
#include <QTest>
#include <cstdlib>

using namespace pelomir;

namespace {

PictureRef solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return holdImage(image);
}

// A red avatar and an opaque blue icon whose right 30 pixels lie beyond the avatar box.
struct Scene {
    Scene() {
        document.setPicture(Layer::Avatar, solid({150, 150}, Qt::red));
        document.setPicture(Layer::Icon, solid({60, 60}, Qt::blue));
        document.setIconPos(QPoint(120, 40));
    }
    AvatarDocument document{QSize(150, 150), QRect(88, 88, 60, 60)};
};

} // namespace

class AvatarRendererTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // On screen the icon's part beyond the avatar box shows at 40 %, the rest as it is; turned
    // too, and at any scale. Every output draws it whole.
    void screenDimsWhatTheSaveLeavesOut_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("angle");
        QTest::newRow("plain") << 1.0 << 0.0;
        QTest::newRow("twice the scale") << 2.0 << 0.0;
        QTest::newRow("turned, one and a half") << 1.5 << 30.0;
    }
    void screenDimsWhatTheSaveLeavesOut() {
        QFETCH(qreal, scale);
        QFETCH(qreal, angle);
        Scene s;
        IconPlace place = s.document.iconPlace();
        place.look.angle = angle;
        s.document.setIconPlace(place);
        const QImage whole = AvatarRenderer::layer(s.document, Layer::Icon, scale)
                                 .convertToFormat(QImage::Format_ARGB32);
        const QImage shown = AvatarRenderer::screenLayer(s.document, Layer::Icon, scale)
                                 .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), whole.size());
        QCOMPARE(shown.devicePixelRatio(), scale);
        const int edge = qRound((150 - s.document.iconRect().left()) * scale); // the box's edge
        int dimmed = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int own = qAlpha(whole.pixel(x, y));
                const int expected = x < edge ? own : qRound(own * 0.4);
                QVERIFY2(std::abs(qAlpha(shown.pixel(x, y)) - expected) <= 1,
                         qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
                dimmed += x >= edge && own == 255 ? 1 : 0;
            }
        }
        QVERIFY(dimmed > 0);
        if (angle == 0) {
            QCOMPARE(qAlpha(whole.pixel(0, 0)), 255); // the outputs' layer: whole
            QCOMPARE(shown.pixelColor(edge - 1, 5), QColor(Qt::blue));
            QCOMPARE(shown.pixelColor(edge, 5), QColor(0, 0, 255, 102));
        }
    }

    // The saved picture holds the icon's part in the box at full strength.
    void saveHoldsTheIconUndimmed() {
        Scene s;
        const QImage saved =
            AvatarRenderer::render(s.document, 1, QImage(), AvatarRenderer::Use::Once);
        QCOMPARE(saved.pixelColor(149, 60), QColor(Qt::blue));
        QCOMPARE(saved.pixelColor(120, 99), QColor(Qt::blue));
        QCOMPARE(saved.pixelColor(119, 60), QColor(Qt::red));
        QCOMPARE(saved.pixelColor(130, 100), QColor(Qt::red));
    }

    // An icon inside the box is shown as the outputs draw it, the very same pixels.
    void iconInsideTheBoxIsShownAsItIs() {
        Scene s;
        s.document.setIconPos(QPoint(10, 10));
        const QImage whole = AvatarRenderer::layer(s.document, Layer::Icon, 1);
        QCOMPARE(AvatarRenderer::screenLayer(s.document, Layer::Icon, 1), whole);
    }
};

QTEST_MAIN(AvatarRendererTest)
#include "AvatarRendererTest.moc"
