/*
 * Tests how wheel, drag and menu choices change the part of the avatar that is shown, and what
 * each leaves in the undo history. FramingControl changes the document's Framing, and
 * Framing::sourceIn turns that into a cut in whole picture pixels, which the tests compare. A
 * picture begins stretched, with all of it shown; the first zoom crops it to a square, and from
 * then on zooming and dragging have an effect. Tests that need a cut therefore spend a first zoom
 * step on it.
 */
#include "features/EditHistory.h"
#include "features/FramingControl.h"
#include "features/HintNote.h"
#include "support/PlainView.h"

#include <QTest>

using namespace pelomir;

namespace {

PictureRef pictureOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return holdImage(image);
}

// Members are built in the order they are declared, and the later ones take earlier ones, so the
// order must stay. The constructor's body runs last: the picture is set once the history and the
// control exist.
struct Scene {
    explicit Scene(QSize picture) { document.setPicture(Layer::Avatar, pictureOf(picture)); }
    AvatarDocument document{QSize(150, 150), QRect(88, 88, 60, 60)};
    test::PlainView view;
    HintNote hint{view};
    EditHistory history{document};
    FramingControl framing{document, view, hint, history};

    // Takes a point in the 150 box and gives the picture point shown there, as fractions of the
    // picture's width and height and not as pixels.
    QPointF pictureAtBox(QPointF at) const {
        const QSize size = document.picture(Layer::Avatar)->image().size();
        return document.framing().pictureAt(at / 150.0, size);
    }
};

} // namespace

// Needed for the table column that holds a Framing.
Q_DECLARE_METATYPE(pelomir::Framing)

class FramingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Any first wheel step on a stretched picture gives the square cut of its short side.
    void firstStepCrops_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qreal>("steps");
        QTest::addColumn<QRect>("shown");
        // The short side is 200, so the cut starts at (400 - 200) / 2 = 100.
        QTest::newRow("wide, in") << QSize(400, 200) << 1.0 << QRect(100, 0, 200, 200);
        // The same downwards, (900 - 300) / 2 = 300; a step outwards crops as well.
        QTest::newRow("tall, out") << QSize(300, 900) << -1.0 << QRect(0, 300, 300, 300);
        // Three steps at once still do no more than crop, and the cut of a square picture is the
        // whole of it.
        QTest::newRow("square, many") << QSize(500, 500) << 3.0 << QRect(0, 0, 500, 500);
    }
    void firstStepCrops() {
        QFETCH(QSize, picture);
        QFETCH(qreal, steps);
        QFETCH(QRect, shown);
        Scene s(picture);
        // Not cropped yet: the source is the whole picture, whatever its proportions.
        QCOMPARE(s.document.framing().sourceIn(picture), QRect(QPoint(0, 0), picture));
        // The pointer is off centre, yet the expected cut is the centred one: the first step does
        // not use the position.
        QVERIFY(s.framing.zoom(steps, QPointF(10, 20)));
        QVERIFY(s.document.framing().cropped);
        QCOMPARE(s.document.framing().zoom, 1.0);
        QCOMPARE(s.document.framing().sourceIn(picture), shown);
        QVERIFY(s.view.guideShown());
    }

    // What shows under the pointer stays under it while the wheel zooms, in and out.
    void zoomKeepsThePointUnderThePointer_data() {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<qreal>("steps");
        QTest::newRow("centre") << QPointF(75, 75) << 2.0;
        QTest::newRow("upper left") << QPointF(30, 40) << 1.0;
        QTest::newRow("lower right") << QPointF(120, 110) << 3.0;
        QTest::newRow("out again") << QPointF(50, 100) << -1.0;
    }
    void zoomKeepsThePointUnderThePointer() {
        QFETCH(QPointF, at);
        QFETCH(qreal, steps);
        Scene s(QSize(1600, 1200));
        s.framing.zoom(1, at);              // crops
        // At zoom 1 the cut is as high as the picture, and the row that zooms out would have no
        // zoom to give back. Four steps in leave a margin on every side.
        s.framing.zoom(4, QPointF(75, 75)); // room to move every way
        const QPointF before = s.pictureAtBox(at);
        s.framing.zoom(steps, at);
        const QPointF after = s.pictureAtBox(at);
        // Within a picture pixel: the cut is in whole pixels.
        QVERIFY2(std::abs(after.x() - before.x()) * 1600 <= 1.0 &&
                     std::abs(after.y() - before.y()) * 1200 <= 1.0,
                 qPrintable(QStringLiteral("%1,%2 -> %3,%4")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(after.x())
                                .arg(after.y())));
    }

    void zoomStopsAtItsLimits() {
        Scene s(QSize(800, 600));
        s.framing.zoom(1, {});
        // Far more steps than the range holds, so the factor has to stop at its maximum. The width
        // of 75 checked below is the short side, 600, over a factor of 8.
        s.framing.zoom(40, QPointF(10, 10));
        QCOMPARE(s.document.framing().zoom, Framing::kMaxZoom);
        QCOMPARE(s.document.framing().sourceIn(QSize(800, 600)).width(), 75);
        // Going out ends at zoom 1 and not at the stretched picture. The pointer is elsewhere than
        // on the way in, so the cut need not be centred again; its size and bounds are what is
        // checked.
        s.framing.zoom(-40, QPointF(140, 10));
        QCOMPARE(s.document.framing().zoom, 1.0);
        // The whole short side again, the cut inside the picture.
        const QRect shown = s.document.framing().sourceIn(QSize(800, 600));
        QCOMPARE(shown.size(), QSize(600, 600));
        QVERIFY(QRect(0, 0, 800, 600).contains(shown));
    }

    // The picture follows the pointer, and stops where the cut meets the picture's edge.
    void panFollowsThePointerWithinThePicture() {
        Scene s(QSize(600, 600));
        s.framing.zoom(1, {});
        // Solves kStepFactor^n = 2 for n, so the zoom becomes 2 whatever the step factor is. The
        // cut is then 600 / 2 = 300 wide and starts at 150.
        s.framing.zoom(std::log(2.0) / std::log(FramingControl::kStepFactor), QPointF(75, 75));
        QCOMPARE(s.document.framing().sourceIn(QSize(600, 600)), QRect(150, 150, 300, 300));
        s.framing.panStarted();
        // The cut moves against the pointer: x goes from 150 to 150 - 60 = 90, and y from 150 to
        // 150 + 30 = 180.
        s.framing.panned(QPoint(30, -15)); // 30 box pixels = 60 picture pixels
        QCOMPARE(s.document.framing().sourceIn(QSize(600, 600)), QRect(90, 180, 300, 300));
        // Far past both edges: x stops at 0 and y at 600 - 300 = 300, while the cut keeps its
        // size.
        s.framing.panned(QPoint(500, -500));
        QCOMPARE(s.document.framing().sourceIn(QSize(600, 600)), QRect(0, 300, 300, 300));
        s.framing.panFinished();
        QCOMPARE(s.history.undoCount(), 2); // the crop and zoom of one run, and the drag
    }

    // The cut's side and corner are the nearest whole pixels, not the ones below.
    void cutRoundsToTheNearestPixel_data() {
        // The side is the short side over the zoom; the corner is the centre times the picture's
        // size, less half the side. In the first row that is 200 / 3 = 66.67 and 300 * 0.5 - 33.33
        // = 116.67. The side is rounded by itself: rounding both edges, 117 and 183, would give 66
        // and not 67.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<QRect>("cut");
        // Side 66.67 at (116.67, 66.67).
        QTest::newRow("a third of 200, centred")
            << QSize(300, 200) << Framing{true, 3, {0.5, 0.5}} << QRect(117, 67, 67, 67);
        // Side 466.67 at (266.67, 116.67).
        QTest::newRow("zoom 1.5, centred")
            << QSize(1000, 700) << Framing{true, 1.5, {0.5, 0.5}} << QRect(267, 117, 467, 467);
        // Side 282.35 at (50.82, 146.82).
        QTest::newRow("off centre")
            << QSize(640, 480) << Framing{true, 1.7, {0.3, 0.6}} << QRect(51, 147, 282, 282);
        // Side 50.5 (up to 51) at (25.25, 25.25).
        QTest::newRow("half a pixel")
            << QSize(101, 101) << Framing{true, 2, {0.5, 0.5}} << QRect(25, 25, 51, 51);
        // Against the lower right corner: side 66.67 at (233.33, 133.33).
        QTest::newRow("in the corner")
            << QSize(300, 200) << Framing{true, 3, {1, 1}} << QRect(233, 133, 67, 67);
    }
    void cutRoundsToTheNearestPixel() {
        QFETCH(QSize, picture);
        QFETCH(Framing, framing);
        QFETCH(QRect, cut);
        QCOMPARE(framing.sourceIn(picture), cut);
    }

    // The whole picture is shown, so there is nowhere to move it, and a drag that changes nothing
    // must not leave an undo step.
    void stretchedPictureDoesNotPan() {
        Scene s(QSize(600, 300));
        s.framing.panStarted();
        s.framing.panned(QPoint(40, 0));
        s.framing.panFinished();
        QCOMPARE(s.document.framing(), Framing{});
        QCOMPARE(s.history.undoCount(), 0);
    }

    // A run of wheel steps is one step; the next run, a drag and each menu choice are one more.
    void eachKindIsOneUndoStep() {
        Scene s(QSize(900, 600));
        // The first step crops and the other four zoom, all in one run.
        for (int i = 0; i < 5; ++i) {
            s.framing.zoom(1, QPointF(60, 70));
        }
        QCOMPARE(s.history.undoCount(), 1);
        // The wait keeps the event loop going until the run is over; without it the next steps
        // would join the first run.
        QTRY_VERIFY_WITH_TIMEOUT(!s.framing.lingering(), 3000); // the run ends by itself
        QVERIFY(!s.view.guideShown());
        s.framing.zoom(1, QPointF(60, 70));
        s.framing.zoom(1, QPointF(60, 70));
        const Framing zoomed = s.document.framing();
        QCOMPARE(s.history.undoCount(), 2);
        // Start and finish enclose the drag, so its ten moves add a single step.
        s.framing.panStarted();
        for (int x = 1; x <= 10; ++x) {
            s.framing.panned(QPoint(x * 3, x));
        }
        s.framing.panFinished();
        QCOMPARE(s.history.undoCount(), 3);
        // Each menu choice is recorded at once, 3 + 3 = 6, with no run to wait for.
        s.framing.stretch();
        s.framing.crop();
        s.framing.reset();
        QCOMPARE(s.history.undoCount(), 6);
        // The outer brackets keep the macro from splitting the braces at their commas.
        QCOMPARE(s.document.framing(), (Framing{true, 1, QPointF(0.5, 0.5)})); // as one comes in
        // Takes back the reset, the crop, the stretch and the drag, in that order.
        QVERIFY(s.history.undo() && s.history.undo() && s.history.undo() && s.history.undo());
        QCOMPARE(s.document.framing(), zoomed);
        QVERIFY(s.history.undo());
        QVERIFY(s.document.framing().cropped);
        // Back at the end of the first run: of its five steps one only cropped, hence the power of
        // 4. The comparison is fuzzy because the factor was reached step by step.
        QVERIFY(qFuzzyCompare(s.document.framing().zoom, std::pow(FramingControl::kStepFactor, 4)));
        QVERIFY(s.history.undo());
        QCOMPARE(s.document.framing(), Framing{});
    }

    void nothingToFrameWithoutAPicture() {
        // Built by hand, because Scene always sets a picture.
        AvatarDocument document(QSize(150, 150), QRect(88, 88, 60, 60));
        test::PlainView view;
        HintNote hint(view);
        EditHistory history(document);
        FramingControl framing(document, view, hint, history);
        // The wheel step is refused with false, and the crop after it is just as idle: no undo
        // step, no guide.
        QVERIFY(!framing.zoom(1, QPointF(75, 75)));
        framing.crop();
        QCOMPARE(history.undoCount(), 0);
        QVERIFY(!view.guideShown());
    }
};

QTEST_MAIN(FramingTest)
#include "FramingTest.moc"
