#include "features/AvatarRenderer.h"

#include "features/ExportPicture.h"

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

Sticker stickerOf(QColor colour, QPointF centre, qreal opacity = 1) {
    IconLook look;
    look.keepAspect = true;
    return {solid({60, 60}, colour), {centre, look}, opacity, nullptr, 0};
}

// A red avatar; over it, from the lowest: green at 20..80, magenta at 60..120, yellow across
// the right edge, cyan over the top-left corner, a half-clear white at 0..40 by 110..150;
// the blue icon at 88..148 on top.
struct Stack {
    Stack() {
        document.setPicture(Layer::Avatar, solid({150, 150}, Qt::red));
        document.setPicture(Layer::Icon, solid({60, 60}, Qt::blue));
        document.setStickers({stickerOf(Qt::green, {50, 50}), stickerOf(Qt::magenta, {90, 90}),
                              stickerOf(Qt::yellow, {150, 20}), stickerOf(Qt::cyan, {0, 0}),
                              stickerOf(Qt::white, {20, 130}, 0.5)});
    }
    AvatarDocument document{QSize(150, 150), QRect(88, 88, 60, 60)};

    // What each place must show, worked out by hand (box coordinates, away from edges).
    static QList<std::pair<QPointF, QColor>> expected() {
        return {{{10, 60}, Qt::red},                 // the avatar alone
                {{40, 40}, Qt::green},               // the lowest sticker
                {{70, 70}, Qt::magenta},             // the next over it
                {{100, 100}, Qt::blue},              // the icon over the stickers
                {{146, 20}, Qt::yellow},             // cut at the box's edge, not gone
                {{10, 10}, Qt::cyan},                // over the corner
                {{20, 130}, QColor(255, 128, 128)}}; // white at half over red
    }
};

// The colour at a box point of a picture drawn at scale, within a few levels.
bool shows(const QImage& image, QPointF at, qreal scale, QColor colour) {
    const QColor seen = image.pixelColor((at * scale).toPoint());
    return std::abs(seen.red() - colour.red()) <= 2 &&
           std::abs(seen.green() - colour.green()) <= 2 &&
           std::abs(seen.blue() - colour.blue()) <= 2 && seen.alpha() == 255;
}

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

    // Every output and the screen draw the stack in the same order, cut at the box: the save
    // and the copy at 1× and 2×, the HD export at 2048, and the screen's avatar box with the
    // icon's box over it.
    void stickersStackAsEveryOutputDrawsThem_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("save at 1×") << "render" << 1.0;
        QTest::newRow("save at 2×") << "render" << 2.0;
        QTest::newRow("export 2048") << "export" << 2048 / 150.0;
        QTest::newRow("screen at 1×") << "screen" << 1.0;
        QTest::newRow("screen at 2×") << "screen" << 2.0;
    }
    void stickersStackAsEveryOutputDrawsThem() {
        QFETCH(QString, output);
        QFETCH(qreal, scale);
        Stack s;
        QImage drawn;
        if (output == "export") {
            drawn = exportImage(s.document, 2048, false);
            QCOMPARE(drawn.size(), QSize(2048, 2048));
        } else if (output == "render") {
            drawn = AvatarRenderer::render(s.document, scale, QImage(), AvatarRenderer::Use::Once);
        } else {
            drawn = AvatarRenderer::screenLayer(s.document, Layer::Avatar, scale);
            QPainter p(&drawn);
            p.drawImage(QPointF(s.document.iconRect().topLeft()),
                        AvatarRenderer::screenLayer(s.document, Layer::Icon, scale));
        }
        QCOMPARE(drawn.size(), AvatarRenderer::pixelsAt(QSize(150, 150), scale));
        for (const auto& [at, colour] : Stack::expected()) {
            QVERIFY2(shows(drawn, at, scale, colour),
                     qPrintable(QStringLiteral("%1,%2 shows %3, not %4")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(drawn.pixelColor((at * scale).toPoint()).name())
                                    .arg(colour.name())));
        }
    }

    // A round export cuts the stickers at the circle too: the corner sticker's corner goes,
    // its part inside stays.
    void roundExportCutsTheStickers() {
        Stack s;
        const QImage round = exportImage(s.document, 2048, true);
        QCOMPARE(qAlpha(round.pixel(3, 3)), 0);
        QVERIFY(shows(round, {25, 25}, 2048 / 150.0, Qt::cyan));
        QCOMPARE(qAlpha(round.pixel(2044, 300)), 0); // the yellow one's corner
    }

    // Words are drawn from their outlines at the output's scale: in a 2048 export a letter's
    // stem goes from background to ink within a pixel or two on each side, where letters drawn
    // at the box's size and enlarged would blur over a dozen.
    void wordsStaySharpAtExportSize() {
        AvatarDocument document(QSize(150, 150), QRect(88, 88, 60, 60));
        document.setPicture(Layer::Avatar, solid({150, 150}, Qt::white));
        StickerText::Choice choice;
        choice.text = QStringLiteral("I");
        choice.pixelSize = 60;
        choice.colour = Qt::black;
        choice.outline = false;
        const TextRef text = StickerText::make(choice);
        document.setStickers({{nullptr, {{75, 75}, IconLook{}}, 1, text, 0}});
        const QImage big = exportImage(document, 2048, false).convertToFormat(QImage::Format_RGB32);
        const qreal scale = 2048 / 150.0;
        const QRectF frame = document.stickerFrame(document.stickers().front());
        const int row = qRound(frame.center().y() * scale);
        int ink = 0;
        int between = 0;
        for (int x = int(frame.left() * scale) - 4; x < int(frame.right() * scale) + 4; ++x) {
            const int level = qGray(big.pixel(x, row));
            ink += level < 10 ? 1 : 0;
            between += level >= 10 && level <= 245 ? 1 : 0;
        }
        QVERIFY2(ink > 40, qPrintable(QString::number(ink))); // the stem is there, wide
        QVERIFY2(between <= 4, qPrintable(QString::number(between)));
        // The click finds the words where their letters are, not beside them.
        QCOMPARE(document.stickerAt(frame.center(), 64), 0);
        QCOMPARE(
            document.stickerAt(QPointF(frame.left() + 0.5, frame.top() + 0.5) + QPointF(-3, 0), 64),
            -1);
    }

    // With no stickers the avatar box shows the avatar's own layer, the same pixels as before.
    // Drawn with what lies under the selected sticker kept from the paint before, the screen's
    // avatar box is the whole drawing pixel for pixel: as that sticker moves, as one below it
    // changes, and with a new avatar picture.
    void keptUnderIsTheWholeDrawing() {
        Stack s;
        AvatarRenderer::Under under;
        for (const qreal scale : {1.0, 2.0}) {
            for (const int over : {0, 2, 4}) {
                for (int step = 0; step < 4; ++step) {
                    StickerStack all = s.document.stickers();
                    if (step == 1) {
                        all[size_t(over)].place.centre += QPointF(7, 3);
                    } else if (step == 2 && over > 0) {
                        all[size_t(over) - 1].hidden = !all[size_t(over) - 1].hidden;
                    } else if (step == 3) {
                        s.document.setPicture(Layer::Avatar, solid({150, 150}, QColor(step, 9, 9)));
                    }
                    s.document.setStickers(all);
                    const QImage kept =
                        AvatarRenderer::screenAvatar(s.document, scale, over, under);
                    QVERIFY2(kept == AvatarRenderer::screenLayer(s.document, Layer::Avatar, scale),
                             qPrintable(QStringLiteral("scale %1, over %2, step %3")
                                            .arg(scale)
                                            .arg(over)
                                            .arg(step)));
                }
            }
        }
    }

    void noStickersLeaveTheAvatarLayerAsItIs() {
        Scene s;
        QCOMPARE(AvatarRenderer::screenLayer(s.document, Layer::Avatar, 2),
                 AvatarRenderer::layer(s.document, Layer::Avatar, 2));
    }
};

QTEST_MAIN(AvatarRendererTest)
#include "AvatarRendererTest.moc"
