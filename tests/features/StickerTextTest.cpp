#include "features/StickerText.h"

#include "features/AvatarRenderer.h"
#include "features/ExportPicture.h"
#include "support/PixelProbes.h"
#include "support/TestFiles.h"

#include <QFontMetricsF>
#include <QTest>
#include <cmath>

using namespace pelomir;

namespace {

const QString kFamily = QStringLiteral("WenQuanYi Micro Hei");

QFont fontOf(int pixels) {
    QFont font(kFamily);
    font.setPixelSize(pixels);
    return font;
}

StickerText::Choice wordsIn(TextFlow flow, const QString& text = QStringLiteral("新年快乐")) {
    StickerText::Choice choice;
    choice.text = text;
    choice.family = kFamily;
    choice.flow = flow;
    choice.colour = QColor(230, 40, 40);
    choice.outlineColour = QColor(20, 40, 200);
    return choice;
}

// A pale grey avatar with the words in its middle, at their own size times lookScale.
struct Words {
    explicit Words(const StickerText::Choice& choice, qreal lookScale = 1) {
        QImage avatar(150, 150, QImage::Format_ARGB32);
        avatar.fill(QColor(235, 235, 235));
        document.setPicture(Layer::Avatar, holdImage(avatar));
        IconLook look;
        look.scale = lookScale;
        document.setStickers({{nullptr, {{75, 75}, look}, 1, StickerText::make(choice), 0}});
    }
    AvatarDocument document{QSize(150, 150), QRect(88, 88, 60, 60)};
};

// The part of a path inside a rectangle, moved so that its ink starts at 0, 0.
QPainterPath partIn(const QPainterPath& path, const QRectF& within) {
    QPainterPath cut;
    cut.addRect(within);
    QPainterPath part = path.intersected(cut);
    return part.translated(-part.boundingRect().topLeft());
}

// The share of a grid over a's ink where a and b (both moved to start at 0, 0) disagree.
double mismatch(const QPainterPath& a, const QPainterPath& b) {
    const QPainterPath ma = a.translated(-a.boundingRect().topLeft());
    const QPainterPath mb = b.translated(-b.boundingRect().topLeft());
    const QRectF all = ma.boundingRect().united(mb.boundingRect());
    int differ = 0;
    int seen = 0;
    for (qreal y = all.top(); y < all.bottom(); y += 0.5) {
        for (qreal x = all.left(); x < all.right(); x += 0.5) {
            differ += ma.contains(QPointF(x, y)) != mb.contains(QPointF(x, y)) ? 1 : 0;
            ++seen;
        }
    }
    return seen ? double(differ) / seen : 1;
}

// Neighbouring pixels along the rows that differ by more than 100 grey levels: a letter's
// edge drawn at the picture's own size has many, letters enlarged from a small size none.
int sharpSteps(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int steps = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 1; x < grey.width(); ++x) {
            steps += std::abs(row[x] - row[x - 1]) > 100 ? 1 : 0;
        }
    }
    return steps;
}

// How much of a grid of half pixels over the path's bounds it covers.
int inkOf(const QPainterPath& path) {
    const QRectF all = path.boundingRect();
    int ink = 0;
    for (qreal y = all.top(); y < all.bottom(); y += 0.5) {
        for (qreal x = all.left(); x < all.right(); x += 0.5) {
            ink += path.contains(QPointF(x, y)) ? 1 : 0;
        }
    }
    return ink;
}

// The topmost row where a picture differs from its top-left pixel, the avatar's colour.
int firstInkRow(const QImage& image) {
    const QRgb ground = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                return y;
            }
        }
    }
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(pelomir::StickerText::Choice)

// Words drawn from their outlines: each style at the screen's sizes and at export sizes, and
// the layouts of 竖排 and 环形文字.
class StickerTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each style drawn at twice the scale and in a 2048 export, brought back to the box's
    // size, is the screen at 1×: the shadow, the edge, the columns and the circle all scale
    // with the output. The export's letters are sharp: drawn at its own size, not enlarged.
    void everyStyleMatchesTheScreenAndStaysSharp_data() {
        QTest::addColumn<StickerText::Choice>("choice");
        StickerText::Choice plain = wordsIn(TextFlow::Lines);
        plain.outline = false;
        StickerText::Choice shadowed = plain;
        shadowed.shadow = true;
        StickerText::Choice bold = wordsIn(TextFlow::Lines, QStringLiteral("新年\n快乐"));
        bold.bold = true;
        StickerText::Choice ring = wordsIn(TextFlow::Ring);
        ring.shadow = true;
        QTest::newRow("plain") << plain;
        QTest::newRow("shadow") << shadowed;
        QTest::newRow("outline, bold, two lines") << bold;
        QTest::newRow("vertical, outline") << wordsIn(TextFlow::Vertical);
        QTest::newRow("ring, outline and shadow") << ring;
    }
    void everyStyleMatchesTheScreenAndStaysSharp() {
        QFETCH(StickerText::Choice, choice);
        const Words w(choice);
        const QImage screen = AvatarRenderer::screenLayer(w.document, Layer::Avatar, 1);
        const QImage twice = AvatarRenderer::screenLayer(w.document, Layer::Avatar, 2);
        const QImage big = exportImage(w.document, 2048, false);
        const auto back = [](const QImage& image) {
            QImage small = image.scaled(150, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            small.setDevicePixelRatio(1);
            return small.convertToFormat(QImage::Format_ARGB32);
        };
        const QImage one = screen.convertToFormat(QImage::Format_ARGB32);
        const double fromTwice = test::meanDifference(back(twice), one);
        const double fromBig = test::meanDifference(back(big), one);
        QVERIFY2(fromTwice < 0.6 && fromBig < 0.6,
                 qPrintable(QStringLiteral("%1 %2").arg(fromTwice).arg(fromBig)));
        const int steps = sharpSteps(big);
        QVERIFY2(steps > 1000, qPrintable(QString::number(steps)));
        test::keepShot(
            big, qPrintable(
                     QStringLiteral("words-%1").arg(QString::fromLatin1(QTest::currentDataTag()))));
    }

    // 阴影 darkens what lies down and right of the letters, by about a twelfth of their size,
    // at any scale.
    void shadowFallsDownRight() {
        StickerText::Choice choice = wordsIn(TextFlow::Lines, QStringLiteral("I"));
        choice.outline = false;
        choice.pixelSize = 60;
        for (const qreal scale : {1.0, 3.0}) {
            const QImage bare = AvatarRenderer::render(Words(choice).document, scale);
            choice.shadow = true;
            const QImage shadowed = AvatarRenderer::render(Words(choice).document, scale);
            choice.shadow = false;
            QPointF letters;
            QPointF shadow;
            int inLetters = 0;
            int inShadow = 0;
            for (int y = 0; y < bare.height(); ++y) {
                for (int x = 0; x < bare.width(); ++x) {
                    const QRgb was = bare.pixel(x, y);
                    const QRgb now = shadowed.pixel(x, y);
                    if (qRed(was) > 200 && qGreen(was) < 80) { // the red letter
                        letters += QPointF(x, y);
                        ++inLetters;
                    } else if (was != now) {
                        QVERIFY(qGray(now) < qGray(was));
                        shadow += QPointF(x, y);
                        ++inShadow;
                    }
                }
            }
            QVERIFY(inLetters > 0 && inShadow > 0);
            const QPointF by = (shadow / inShadow - letters / inLetters) / scale;
            const qreal expected = choice.pixelSize / 12.0;
            QVERIFY2(by.x() > expected / 2 && by.x() < 2 * expected && by.y() > 0,
                     qPrintable(QStringLiteral("%1 %2").arg(by.x()).arg(by.y())));
        }
    }

    // 加粗 thickens the letters, whether the font has a bold face or not.
    void boldThickens() {
        StickerText::Choice choice = wordsIn(TextFlow::Lines);
        const int regular = inkOf(StickerText::make(choice)->letters());
        choice.bold = true;
        const int bold = inkOf(StickerText::make(choice)->letters());
        QVERIFY2(bold > regular * 1.15, qPrintable(QStringLiteral("%1 %2").arg(regular).arg(bold)));
    }

    // 竖排: each character upright in its square, the first line's from the top down in the
    // rightmost column, the next line's in the column to its left; a comma sits in the upper
    // right of its square.
    void columnsRunDownFromTheRight() {
        const qreal em = 40;
        const QFont font = fontOf(int(em));
        const QPainterPath laid = text_layout::columns(QStringLiteral("新年\n快乐，"), font);
        const qreal pitch = laid.boundingRect().width() - em; // between the columns' middles
        QVERIFY2(pitch > em && pitch < 1.6 * em, qPrintable(QString::number(pitch)));
        const auto cell = [&](int column, int row) {
            return partIn(laid, QRectF(-column * pitch - 0.6 * em, row * em, 1.2 * em, em));
        };
        const auto flat = [&](const char16_t* g) {
            return text_layout::lines(QString::fromUtf16(g), font);
        };
        QVERIFY(mismatch(cell(0, 0), flat(u"新")) < 0.02);
        QVERIFY(mismatch(cell(0, 1), flat(u"年")) < 0.02);
        QVERIFY(mismatch(cell(1, 0), flat(u"快")) < 0.02);
        QVERIFY(mismatch(cell(1, 1), flat(u"乐")) < 0.02);
        const QRectF comma = partIn(laid, QRectF(-pitch - 0.6 * em, 2 * em, 1.2 * em, em))
                                 .translated(0, 0)
                                 .boundingRect();
        QVERIFY(!comma.isEmpty());
        const QRectF commaInPlace =
            laid.intersected([&] {
                    QPainterPath r;
                    r.addRect(QRectF(-pitch - 0.6 * em, 2 * em, 1.2 * em, em));
                    return r;
                }())
                .boundingRect();
        QVERIFY2(commaInPlace.left() > -pitch && commaInPlace.bottom() < 2.5 * em,
                 qPrintable(QStringLiteral("%1 %2")
                                .arg(commaInPlace.left() + pitch)
                                .arg(commaInPlace.bottom() - 2 * em)));
    }

    // 环形文字: the letters lie in a band just inside the circle, as many on each side of its
    // top, the first at the left; laid over the avatar's middle the ring keeps to the round
    // cut, and the sticker's size sets its radius.
    void ringFollowsTheCircleFromItsTop() {
        const qreal em = 28;
        const QPainterPath laid = text_layout::ring(QStringLiteral("新年快乐"), fontOf(int(em)));
        const QRectF ink = laid.boundingRect();
        QVERIFY(std::abs(ink.left() + ink.right()) < 2);
        QVERIFY2(ink.bottom() < -text_layout::kRingRadius / 4,
                 qPrintable(QString::number(ink.bottom())));
        for (qreal y = ink.top(); y < ink.bottom(); y += 0.5) {
            for (qreal x = ink.left(); x < ink.right(); x += 0.5) {
                const qreal r = std::hypot(x, y);
                if (laid.contains(QPointF(x, y)) && (r > text_layout::kRingRadius + 0.5 ||
                                                     r < text_layout::kRingRadius - 1.3 * em)) {
                    QFAIL(qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                }
            }
        }
        const QRectF first =
            text_layout::ring(QStringLiteral("新   "), fontOf(int(em))).boundingRect();
        QVERIFY(first.right() < 0);
        for (const qreal size : {1.0, 0.5}) {
            const Words w(wordsIn(TextFlow::Ring), size);
            const int top = firstInkRow(AvatarRenderer::render(w.document, 2));
            const qreal expected = 75 - text_layout::kRingRadius * size;
            QVERIFY2(std::abs(top / 2.0 - expected) < 4, qPrintable(QString::number(top)));
        }
    }
};

QTEST_MAIN(StickerTextTest)
#include "StickerTextTest.moc"
