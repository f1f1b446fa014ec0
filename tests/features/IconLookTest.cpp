/*
 * Checks how an icon is scaled, turned, mirrored, kept in proportion and reset, by calling the
 * control directly and reading the result back from the document. The document holds the icon's
 * place and look; the undo history and the hint note are built around it and are read to see what
 * a change left behind. Tests that need an icon build their own Scene, so no state passes from one
 * to another. Key gestures are checked apart from the control, as a mapping from a key and its
 * modifiers to an action and an amount.
 */
#include "features/AvatarRenderer.h"
#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/IconLookControl.h"
#include "features/IconPlacement.h"
#include "features/KeyGesture.h"
#include "features/Messages.h"
#include "support/PlainView.h"

#include <QPainter>
#include <QTest>

using namespace pelomir;

namespace {

// Opaque, its left half red and its right half blue: a mirror image shows.
PictureRef halves(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before holdImage() takes it.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return holdImage(image);
}

// The members are built in the order they are declared, and the later ones are handed references
// to the earlier ones. Moving document or view further down would pass on objects that do not
// exist yet.
struct Scene {
    // The default icon covers 45 to 105 both ways, so its centre is (75, 75), the middle of the
    // 150 x 150 document.
    explicit Scene(QSize icon = QSize(60, 60), QPoint at = QPoint(45, 45)) {
        document.setPicture(Layer::Icon, halves(icon));
        document.setIconPos(at);
    }
    // The rectangle is the icon's starting place. It differs from the default position above, so a
    // reset shows as a move.
    AvatarDocument document{QSize(150, 150), QRect(88, 88, 60, 60)};
    test::PlainView view{Layer::Icon};
    HintNote hint{view};
    EditHistory history{document};
    IconPlacement placement{document, view, hint, history};
    IconLookControl look{document, hint, history, placement};

    // Where a box point lies on the icon's own rectangle, in fractions of it.
    QPointF onIcon(QPointF at) const {
        // Meant for an icon that is not turned, where the frame's edges are the picture's edges.
        // With the default icon, (50, 50) gives 5 / 60, about 0.083, both ways.
        const QRectF frame = document.iconFrame();
        return QPointF((at.x() - frame.left()) / frame.width(),
                       (at.y() - frame.top()) / frame.height());
    }
};

} // namespace

class IconLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The part of the icon under the pointer stays under it as the wheel scales the icon.
    void scaleKeepsThePointUnderThePointer_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<qreal>("steps");
        QTest::newRow("centre, grow") << QPointF(75, 75) << 3.0;
        QTest::newRow("corner, grow") << QPointF(50, 50) << 2.0;
        QTest::newRow("edge, shrink") << QPointF(100, 80) << -4.0;
    }
    // Takes the fractions under the pointer before and after scaling; they agree only if the
    // frame's corner moved by the right amount. Growing by f about (50, 50) must put the left edge
    // at 50 - 5f, since it began 5 to the left of the pointer.
    void scaleKeepsThePointUnderThePointer() {
        QFETCH(QPointF, at);
        QFETCH(qreal, steps);
        Scene s;
        const QPointF before = s.onIcon(at);
        const QSizeF size = s.document.iconFrame().size();
        QVERIFY(s.look.scale(steps, at));
        QCOMPARE(s.onIcon(at), before);
        // Steps multiply rather than add: three steps grow the icon by the cube of kStepFactor,
        // and negative steps divide by it.
        const qreal factor = std::pow(IconLookControl::kStepFactor, steps);
        QCOMPARE(s.document.iconFrame().size(), size * factor);
        // The whole-pixel rectangle is the frame rounded outwards, so it never cuts off part of
        // the icon.
        QCOMPARE(s.document.iconRect(), s.document.iconFrame().toAlignedRect());
    }

    void scaleStopsAtItsLimits() {
        Scene s;
        s.look.scale(100, QPointF(10, 10));
        // A hundred steps ask for far more than is allowed, so the size stops at four times the
        // original 60.
        QCOMPARE(s.document.iconFrame().size(), QSizeF(240, 240));
        const QPointF centre = s.document.iconPlace().centre;
        s.look.scale(5, QPointF(10, 10)); // at the limit, nothing moves
        QCOMPARE(s.document.iconPlace().centre, centre);
        // Without a pointer position the icon shrinks about its own centre, which is why the
        // centre taken before must still hold. The lower limit of 12 is a fifth of 60.
        s.look.scale(-100);
        QCOMPARE(s.document.iconFrame().size(), QSizeF(12, 12));
        QCOMPARE(s.document.iconPlace().centre, centre);
    }

    // The keys name the same changes as the wheel.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        QTest::addColumn<qreal>("by");
        using A = KeyGesture::Action;
        const int ctrl = Qt::ControlModifier;
        // Many keyboards need Shift to type a plus, so Shift is accepted here, though it makes
        // Home no gesture below.
        QTest::newRow("+") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << int(A::Scale) << 1.0;
        QTest::newRow("=") << int(Qt::Key_Equal) << 0 << int(A::Scale) << 1.0;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << int(A::Scale)
                                  << 1.0;
        QTest::newRow("-") << int(Qt::Key_Minus) << 0 << int(A::Scale) << -1.0;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << int(A::Scale)
                                  << -1.0;
        QTest::newRow("]") << int(Qt::Key_BracketRight) << 0 << int(A::Turn) << 15.0;
        QTest::newRow("[") << int(Qt::Key_BracketLeft) << 0 << int(A::Turn) << -15.0;
        // Ctrl makes the turn finer, 1 degree in place of 15, but it does not combine with the
        // scaling keys.
        QTest::newRow("ctrl ]") << int(Qt::Key_BracketRight) << ctrl << int(A::Turn) << 1.0;
        QTest::newRow("ctrl [") << int(Qt::Key_BracketLeft) << ctrl << int(A::Turn) << -1.0;
        QTest::newRow("ctrl + is no gesture") << int(Qt::Key_Plus) << ctrl << int(A::None) << 0.0;
        QTest::newRow("alt ] is no gesture")
            << int(Qt::Key_BracketRight) << int(Qt::AltModifier) << int(A::None) << 0.0;
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << int(A::Reset) << 0.0;
        QTest::newRow("keypad home")
            << int(Qt::Key_Home) << int(Qt::KeypadModifier) << int(A::Reset) << 0.0;
        QTest::newRow("ctrl home is no gesture")
            << int(Qt::Key_Home) << ctrl << int(A::None) << 0.0;
        QTest::newRow("shift home is no gesture")
            << int(Qt::Key_Home) << int(Qt::ShiftModifier) << int(A::None) << 0.0;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QFETCH(qreal, by);
        const KeyGesture g = KeyGesture::of(key, Qt::KeyboardModifiers(modifiers));
        // The actions travel through the table as int, a type QtTest can store and print by
        // itself.
        QCOMPARE(int(g.action), action);
        QCOMPARE(g.by, by);
    }

    void turnStepsWrapAround() {
        Scene s;
        for (int i = 0; i < 13; ++i) {
            s.look.turn(IconLookControl::kTurnStep);
        }
        // Thirteen steps of 15 make 195, and 195 - 360 = -165.
        QCOMPARE(s.document.iconPlace().look.angle, -165.0); // 195 degrees clockwise
        s.look.turn(-IconLookControl::kFineTurnStep);
        QCOMPARE(s.document.iconPlace().look.angle, -166.0);
        // Turned, the icon box holds the whole turned icon about the same centre: the starting
        // one, where reset brings the icon back.
        s.look.reset();
        QCOMPARE(s.document.iconRect(), QRect(88, 88, 60, 60));
        s.look.turn(45);
        const qreal diagonal = 60 * std::sqrt(2.0);
        // The side is about 84.85, so from the centre at 118 the edges fall at 75.57 and 160.43.
        // Rounded outwards they become 75 and 161, a width of 86; the tolerance of 2 allows for
        // that rounding on both sides.
        QVERIFY(std::abs(s.document.iconRect().width() - diagonal) <= 2);
        // QRectF keeps the true middle. QRect::center() works with whole pixels and its last row
        // and column, and would give 117 for a box from 88 that is 60 wide.
        QCOMPARE(QRectF(s.document.iconRect()).center(), QPointF(118, 118));
    }

    // Every angle comes into (-180, 180]: a half turn either way is 180.
    void angleComesIntoRange_data() {
        QTest::addColumn<qreal>("angle");
        QTest::addColumn<qreal>("limited");
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("180") << 180.0 << 180.0;
        QTest::newRow("-180") << -180.0 << 180.0;
        QTest::newRow("540") << 540.0 << 180.0;
        QTest::newRow("-540") << -540.0 << 180.0;
        // These two rows sit on either side of the seam, where a tiny change in the angle swaps
        // its sign.
        QTest::newRow("just past -180") << -180.0000001 << 179.9999999;
        QTest::newRow("just past 180") << 180.0000001 << -179.9999999;
        QTest::newRow("-179") << -179.0 << -179.0;
        QTest::newRow("190") << 190.0 << -170.0;
        QTest::newRow("-190") << -190.0 << 170.0;
        QTest::newRow("360") << 360.0 << 0.0;
        // Needs more than one full turn to come into range: -735 + 720 = -15.
        QTest::newRow("-735") << -735.0 << -15.0;
    }
    void angleComesIntoRange() {
        QFETCH(qreal, angle);
        QFETCH(qreal, limited);
        IconLook look;
        look.angle = angle;
        const qreal got = look.limited().angle;
        QVERIFY2(std::abs(got - limited) < 1e-9, qPrintable(QString::number(got, 'g', 12)));
        // Checked without a tolerance, since the comparison above would let a result just over 180
        // through.
        QVERIFY(got > -180 && got <= 180);
    }

    // Half a turn back, step by step, shows as 180 degrees.
    void halfTurnBackIs180() {
        Scene s;
        for (int i = 0; i < 12; ++i) {
            s.look.turn(-IconLookControl::kTurnStep);
        }
        // Twelve steps of -15 end exactly on -180, the end of the range that is left out, so the
        // angle must read 180.
        QCOMPARE(s.document.iconPlace().look.angle, 180.0);
        // Set directly, past the control, to show that the document itself brings the angle into
        // range.
        s.document.setIconPlace({{75, 75}, {1, -180, false, false}});
        QCOMPARE(s.document.iconPlace().look.angle, 180.0);
    }

    // A mirrored icon is its picture's mirror image; shown again, the picture as it was.
    void flipMirrors() {
        Scene s;
        const QImage plain =
            AvatarRenderer::layer(s.document, Layer::Icon, 1, AvatarRenderer::Use::Once);
        s.look.flip();
        QVERIFY(s.document.iconPlace().look.mirrored);
        const QImage flipped =
            AvatarRenderer::layer(s.document, Layer::Icon, 1, AvatarRenderer::Use::Once);
        // Both images are brought to one format first, so that pixel() compares like with like.
        const QImage a = flipped.convertToFormat(QImage::Format_ARGB32);
        const QImage b = plain.convertToFormat(QImage::Format_ARGB32).mirrored(true, false);
        QCOMPARE(a.size(), b.size());
        int most = 0; // the smooth turn may round a channel by one
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // Red, blue and alpha are enough here, as halves() paints no green. The largest
                // difference is kept so that a failure can report it.
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qBlue(p) - qBlue(q)),
                                 std::abs(qAlpha(p) - qAlpha(q))});
            }
        }
        QVERIFY2(most <= 1, qPrintable(QString::number(most)));
        s.look.flip();
        QVERIFY(!s.document.iconPlace().look.mirrored);
    }

    // A wide sticker keeps its shape inside the square, and fills it again when let go.
    void keepAspectKeepsAWideStickersShape() {
        Scene s(QSize(300, 100));
        // Without keep aspect the 3 to 1 picture is stretched over the whole 60 x 60 square.
        QCOMPARE(s.document.iconFrame().size(), QSizeF(60, 60));
        s.look.setKeepAspect(true);
        QCOMPARE(s.document.iconFrame().size(), QSizeF(60, 20));
        QCOMPARE(s.document.iconRect().size(), QSize(60, 20));
        s.look.scale(2);
        const QSizeF grown = s.document.iconFrame().size();
        QVERIFY(qFuzzyCompare(grown.width() / grown.height(), 3.0));
        s.look.setKeepAspect(false);
        // Letting go gives the height back from the width, so the scaling done in between is kept.
        QVERIFY(qFuzzyCompare(grown.width(), s.document.iconFrame().height()));
    }

    // A run of wheel steps is one step; flip, keep aspect and reset are one each.
    void eachKindIsOneUndoStep() {
        Scene s(QSize(300, 100));
        const IconPlace start = s.document.iconPlace();
        for (int i = 0; i < 4; ++i) {
            s.look.scale(1, QPointF(60, 60));
        }
        // Ends the run of scaling. The turns that follow form a step of their own, and the count
        // of 2 below includes their run though it has not been settled.
        s.look.settle();
        for (int i = 0; i < 3; ++i) {
            s.look.turn(15);
        }
        const IconPlace turned = s.document.iconPlace();
        QCOMPARE(s.history.undoCount(), 2);
        s.look.flip();
        s.look.setKeepAspect(true);
        s.look.reset();
        // Two runs and three single changes make five. The flip also closes the run of turns, or
        // undoing three steps would not lead back to the turned place.
        QCOMPARE(s.history.undoCount(), 5);
        QCOMPARE(s.document.iconPlace().look, IconLook{});
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s.history.undo());
        }
        QCOMPARE(s.document.iconPlace(), turned);
        QVERIFY(s.history.undo() && s.history.undo());
        QCOMPARE(s.document.iconPlace(), start);
        QVERIFY(!s.history.undo());
    }

    // The round-avatar warning follows the icon's outline as it is turned and scaled.
    void warningFollowsTheTurnedAndScaledOutline() {
        Scene s(QSize(300, 100), QPoint(45, 15)); // 60 x 60 box, the sticker 20 high in it
        s.look.setKeepAspect(true);
        QCOMPARE(s.document.iconRect(), QRect(45, 35, 60, 20));
        // The sticker now spans 45 to 105 across and 15 to 35 down. Its corner (45, 15) lies about
        // 67 from the centre (75, 75), within the radius of 75.
        s.placement.nudge(QPoint(0, -20)); // centred at (75, 25): inside the circle
        QVERIFY(s.view.guideShown());
        QVERIFY(!s.hint.showing(messages::IconPartlyOutsideCircle));
        s.look.turn(90); // now 20 wide and 60 high, its top beyond the circle
        QVERIFY(s.hint.showing(messages::IconPartlyOutsideCircle));
        s.look.turn(-90);
        QVERIFY(!s.hint.showing(messages::IconPartlyOutsideCircle));
        // Solves kStepFactor to the power of steps = 2.2 for steps. The sticker becomes 132 x 44
        // about the same centre, and its corner (9, 3) lies about 98 from the circle's centre.
        s.look.scale(std::log(2.2) / std::log(IconLookControl::kStepFactor), QPointF(75, 25));
        QVERIFY(s.hint.showing(messages::IconPartlyOutsideCircle));
    }

    // Built by hand because Scene gives its document an icon. Scale and turn report by their
    // result that nothing was done; flip returns nothing, so the empty history has to show it.
    void nothingWithoutAnIcon() {
        AvatarDocument document(QSize(150, 150), QRect(88, 88, 60, 60));
        test::PlainView view{Layer::Icon};
        HintNote hint(view);
        EditHistory history(document);
        IconPlacement placement(document, view, hint, history);
        IconLookControl look(document, hint, history, placement);
        QVERIFY(!look.scale(1));
        QVERIFY(!look.turn(15));
        look.flip();
        QCOMPARE(history.undoCount(), 0);
    }
};

QTEST_MAIN(IconLookTest)
#include "IconLookTest.moc"
