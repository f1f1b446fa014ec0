#include "GestureScene.h"
#include "app/ControlNames.h"
#include "app/GalleryIcons.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarRenderer.h"
#include "features/CircleCoverage.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "features/SaveHandler.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/EventCounter.h"
#include "support/ImportWait.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

namespace {

using Path = QList<QPoint>;
// What a window pixel shows: the icon's colour, the same dimmed outside the avatar, or neither.
enum class Shows { Nothing, Icon, Dimmed };
using Probes = QList<QPair<QPoint, Shows>>;

constexpr QPoint kIconStart = test::GestureScene::kIconStart;
const QColor kIconColour(0, 0, 255); // the scene's icon: its left half, the right transparent

bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

// The icon's colour at 40 % over what lies behind it.
QColor dimmedOver(QColor behind) {
    const auto mix = [](int icon, int back) { return qRound(0.4 * icon + 0.6 * back); };
    return QColor(mix(kIconColour.red(), behind.red()), mix(kIconColour.green(), behind.green()),
                  mix(kIconColour.blue(), behind.blue()));
}

struct Scene : test::GestureScene {
    bool start() { return show() && icon->pos() == kIconStart; }
    // The icon's place in the document, in window coordinates.
    QPoint documentIconPos() const { return main->document().iconPos() + avatar->pos(); }
    QPoint centreOf(const QString& name) const { return widget(name)->geometry().center(); }
    // Presses at from and glides through the path in steps of at most 4 pixels.
    void drag(QPoint from, const Path& path) {
        test::PointerDriver p = pointer();
        p.press(from);
        QPoint at = from;
        for (const QPoint& to : path) {
            const QPoint d = to - at;
            p.glideTo(to, qMax(1, (qMax(qAbs(d.x()), qAbs(d.y())) + 3) / 4));
            at = to;
        }
        p.release();
    }
};

} // namespace

class DragHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragPlacesTheIcon_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<Path>("path");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<Probes>("probes");
        constexpr Shows I = Shows::Icon;
        constexpr Shows D = Shows::Dimmed;
        constexpr Shows N = Shows::Nothing;
        // Each drag's first step is one pixel, over the icon or next to it: the
        // move starts there. Pressed at (100, 140), the pointer is then (5, 4)
        // from the icon's corner.
        QTest::newRow("inside the avatar")
            << QPoint(100, 140) << Path{{101, 140}, {41, 80}} << QPoint(36, 76)
            << Probes{{{45, 85}, I}, {{80, 85}, N}, {{100, 140}, N}};
        QTest::newRow("pressed on a transparent pixel")
            << QPoint(140, 150) << Path{{141, 150}, {61, 100}} << QPoint(16, 86)
            << Probes{{{20, 90}, I}, {{61, 100}, N}};
        QTest::newRow("half outside the avatar")
            << QPoint(100, 140) << Path{{101, 140}, {151, 100}} << QPoint(146, 96)
            << Probes{{{150, 100}, I}, {{162, 130}, D}, {{170, 130}, N}};
        QTest::newRow("under the save button")
            << QPoint(100, 140) << Path{{101, 140}, {165, 164}} << QPoint(160, 160)
            << Probes{{{164, 164}, D}, {{164, 200}, D}, {{175, 180}, N}};
        // Dragged far off, it stops where 12 pixels of it stay in the window.
        QTest::newRow("partly outside the window")
            << QPoint(100, 140) << Path{{101, 140}, {201, 180}, {367, 250}} << QPoint(357, 241)
            << Probes{{{364, 250}, D}, {{100, 140}, N}};
        QTest::newRow("far beyond the window's corner")
            << QPoint(100, 140) << Path{{101, 140}, {-200, -300}} << QPoint(-18, -48)
            << Probes{{{0, 0}, D}, {{100, 140}, N}};
        QTest::newRow("there and back")
            << QPoint(130, 170) << Path{{131, 170}, {300, 60}, {131, 170}} << kIconStart
            << Probes{{{100, 140}, I}};
        QTest::newRow("press and release without movement")
            << QPoint(100, 140) << Path{} << kIconStart << Probes{{{100, 140}, I}};
        QTest::newRow("press begun on the avatar carried onto the icon")
            << QPoint(20, 150) << Path{{95, 150}, {96, 150}, {50, 100}} << QPoint(50, 86)
            << Probes{{{52, 90}, I}, {{100, 140}, N}};
    }

    void dragPlacesTheIcon() {
        QFETCH(QPoint, press);
        QFETCH(Path, path);
        QFETCH(QPoint, place);
        QFETCH(Probes, probes);
        Scene s;
        QVERIFY(s.start());
        SkinWindow* window = s.main->window();
        const QImage before = window->grabContent(window->rect()).toImage();
        s.drag(press, path);
        QCOMPARE(s.icon->geometry(), QRect(place, QSize(60, 60)));
        QCOMPARE(s.avatar->geometry(), QRect(8, 48, 150, 150));
        QCOMPARE(s.documentIconPos(), place);
        // Once released, movement no longer carries the icon.
        s.pointer().moveTo({200, 20});
        QCOMPARE(s.icon->pos(), place);

        // The icon has the keys now; its focus mark is left out, as a screenshot leaves it.
        const QImage shot = window->grabContent(window->rect()).toImage();
        for (const auto& [at, shows] : probes) {
            const QColor icon =
                shows == Shows::Dimmed ? dimmedOver(before.pixelColor(at)) : kIconColour;
            QVERIFY2(near(shot.pixelColor(at), icon) == (shows != Shows::Nothing),
                     qPrintable(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y())));
        }
    }

    // A frame, clear in its middle and corners, dragged far off a corner stops where 12 pixels
    // of its ring, in height and in width, still show in the window.
    void frameDraggedFarOffStillShows() {
        Scene s;
        QVERIFY(s.start());
        const GalleryIcon& ring = galleryIcons().at(13);
        QFile file(ring.resource);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(s.main->editor().chooseIcon(file.readAll(), ring.spot));
        const auto layer = [&] {
            return AvatarRenderer::layer(s.main->document(), Layer::Icon, 1,
                                         AvatarRenderer::Use::Once)
                .convertToFormat(QImage::Format_ARGB32);
        };
        int x = 0; // the ring's left edge, half way down
        while (qAlpha(layer().pixel(x, 75)) < 255) {
            ++x;
        }
        const QPoint press = s.icon->pos() + QPoint(x + 1, 75);
        for (const QPoint far : {QPoint(900, 700), QPoint(-900, -700)}) {
            s.drag(press, {press + QPoint(1, 0), press + far});
            const QImage shown = layer();
            const QRect window = s.main->window()->rect().translated(-s.icon->pos());
            QSet<int> rows;
            QSet<int> columns;
            for (int j = 0; j < shown.height(); ++j) {
                for (int i = 0; i < shown.width(); ++i) {
                    if (window.contains(i, j) &&
                        qAlpha(shown.pixel(i, j)) >= CircleCoverage::kVisibleAlpha) {
                        rows.insert(j);
                        columns.insert(i);
                    }
                }
            }
            // Held at the edge: no more than a sliver shows.
            const QString seen = QStringLiteral("%1 rows, %2 columns");
            QVERIFY2(rows.size() >= 12 && columns.size() >= 12 && rows.size() < 40 &&
                         columns.size() < 40,
                     qPrintable(seen.arg(rows.size()).arg(columns.size())));
            s.main->editor().iconLook().reset();
        }
    }

    void movementWithoutTheButtonMovesNothing() {
        Scene s;
        QVERIFY(s.start());
        test::PointerDriver p = s.pointer();
        p.moveTo({100, 140});
        p.glideTo({40, 80});
        QCOMPARE(s.icon->pos(), kIconStart);
    }

    // A press on either box stays with the box: were it to reach the window,
    // the window itself would start moving.
    void pressOnABoxDoesNotReachTheWindow() {
        Scene s;
        QVERIFY(s.start());
        const QPoint windowAt = s.main->window()->pos();
        s.drag({20, 60}, {{60, 100}}); // over the avatar alone
        QCOMPARE(s.main->window()->pos(), windowAt);
        QCOMPARE(s.icon->pos(), kIconStart);

        test::EventCounter counter(QEvent::MouseButtonPress);
        s.main->window()->installEventFilter(&counter);
        test::PointerDriver p = s.pointer();
        p.click({100, 140}); // icon
        p.click({20, 60});   // avatar
        QCOMPARE(counter.count, 0);
        p.click({365, 100}); // the window's own background
        QCOMPARE(counter.count, 1);
    }

    void buttonOverTheIconKeepsItsClick() {
        Scene s;
        QVERIFY(s.start());
        s.drag({100, 140}, {{101, 140}, {205, 144}}); // icon under the download button
        QCOMPARE(s.icon->pos(), QPoint(200, 140));
        auto* download = static_cast<SkinButton*>(s.widget(names::DownloadButton));
        QSignalSpy clicks(download, &QAbstractButton::clicked);
        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        s.pointer().click({210, 150});
        QCOMPARE(clicks.count(), 1);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, messages::invalidNumber());
        QCOMPARE(s.icon->pos(), QPoint(200, 140));
    }

    // The button that holds the press lets go of it when the drag starts.
    void pressBegunOnAButtonCarriedOntoTheIcon() {
        Scene s;
        QVERIFY(s.start());
        s.drag({100, 140}, {{101, 140}, {145, 124}}); // icon at (140, 120), partly under the button
        auto* download = static_cast<SkinButton*>(s.widget(names::DownloadButton));
        QSignalSpy clicks(download, &QAbstractButton::clicked);
        // One step from the button's edge onto the icon.
        s.drag({170, 150}, {{167, 150}, {117, 100}});
        QCOMPARE(s.icon->pos(), QPoint(90, 70));
        QVERIFY(!download->isDown());
        QCOMPARE(clicks.count(), 0);
    }

    void importAndSaveKeepTheIconsPlace() {
        Scene s;
        QVERIFY(s.start());
        QTemporaryDir dir;
        s.main->save().setRunDirectory(dir.path());
        s.drag({100, 140}, {{101, 140}, {25, 64}});
        const QRect dropped(20, 60, 60, 60);
        QCOMPARE(s.icon->geometry(), dropped);

        const QString path = dir.filePath("wide.png");
        QImage wide(90, 20, QImage::Format_RGB32);
        wide.fill(Qt::green);
        QVERIFY(wide.save(path));
        test::ScriptedPrompts prompts;
        s.main->setPrompts(&prompts);
        const auto import = [&](const QString& button) {
            prompts.chooseFile(path);
            return test::importBy(s.main->editor().importer(),
                                  [&] { s.pointer().click(s.centreOf(button)); });
        };
        QVERIFY(import(names::ImportButton));
        QCOMPARE(s.main->document().picture(Layer::Avatar)->sourceSize(), QSize(90, 20));
        QCOMPARE(s.icon->geometry(), dropped);
        QCOMPARE(s.documentIconPos(), dropped.topLeft());
        // A new icon picture comes where the starting icon was, in its own proportions: 60 x 13⅓
        // about the starting centre, its top on a whole pixel.
        QVERIFY(import(names::IconImportButton));
        QCOMPARE(s.main->document().picture(Layer::Icon)->sourceSize(), QSize(90, 20));
        const QRect arrived(kIconStart + QPoint(0, 23), QSize(60, 14));
        QCOMPARE(s.icon->geometry(), arrived);
        QCOMPARE(s.documentIconPos(), arrived.topLeft());
        QCOMPARE(prompts.fileRequests().size(), size_t(2));
        s.pointer().click(s.centreOf(names::SaveButton));
        QTRY_COMPARE(prompts.lastMessage().title, messages::SaveTitle);
        QCOMPARE(s.icon->geometry(), arrived);
        // One undo brings back the icon before, where it was dropped.
        QVERIFY(s.main->editor().history().undo());
        QCOMPARE(s.icon->geometry(), dropped);
        s.main->setPrompts(nullptr);
    }
};

QTEST_MAIN(DragHandlerTest)
#include "DragHandlerTest.moc"
