#include "app/ControlNames.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/AvatarCapture.h"
#include "features/SaveHandler.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/PixelProbes.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

using namespace pelomir;

// Runs on two headless screens: the first at the normal scale, the second
// at twice that. QT_SCALE_FACTOR multiplies both, so under QT_SCALE_FACTOR=2
// they are 2 and 4 device pixels per logical pixel.

namespace {

const QDateTime kMoment(QDate(2026, 12, 21), QTime(10, 30, 5));

// The screens as main() names them: "normal" and "double".
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name) {
            return screen;
        }
    }
    return nullptr;
}

// A PNG whose left third is opaque red, middle third half-transparent blue and right third
// fully transparent.
QByteArray partlyTransparentPng() {
    QImage image(90, 90, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 60; ++x) {
            image.setPixelColor(x, y, x < 30 ? QColor(Qt::red) : QColor(0, 0, 255, 128));
        }
    }
    return test::encoded(image);
}

// How many pixels differ in some channel by more than a rounding error.
int pixelsApart(const QImage& a, const QImage& b) {
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    int apart = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QRgb s = p.pixel(x, y);
            const QRgb t = q.pixel(x, y);
            apart += qAbs(qRed(s) - qRed(t)) > 8 || qAbs(qGreen(s) - qGreen(t)) > 8 ||
                     qAbs(qBlue(s) - qBlue(t)) > 8;
        }
    }
    return apart;
}

// A main window shown on the given screen, with fine stripes in the avatar
// box and the icon moved off it, so the box shows the picture alone.
struct Scene {
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());
    QByteArray stripes = test::makeStripes(QSize(600, 600), "png");
    test::ScriptedPrompts prompts;

    bool showOn(QScreen* screen) {
        SkinWindow* w = main->window();
        w->setScreen(screen);
        w->move(screen->geometry().center() - w->rect().center());
        main->setPrompts(&prompts);
        main->document().setPicture(Layer::Avatar, holdPicture(stripes).picture);
        main->controls().icon->move(250, main->controls().icon->y());
        main->show();
        return QTest::qWaitForWindowExposed(w);
    }
    // What the avatar box should show: the stripes decoded for its device pixels.
    QImage expectedAvatar() const {
        const qreal dpr = main->window()->devicePixelRatioF();
        const QSize device = (QSizeF(150, 150) * dpr).toSize();
        return PictureDecoder::decode(stripes, device, DisplayMode::Stretch).image;
    }
    // What the window shows in the avatar box, the focus mark left out.
    QImage avatarOnScreen() const {
        return main->window()->grabContent(main->controls().avatar->geometry()).toImage();
    }
    // The left part of the window: skin, avatar box, banner and hint text, but
    // none of the controls whose look follows the keyboard focus.
    QImage leftPart() const { return main->window()->grab(QRect(0, 0, 162, 253)).toImage(); }
    // Saves as the save button does, into dir at a fixed moment; the file's path.
    QString save(const QTemporaryDir& dir) {
        main->save().setRunDirectory(QDir::toNativeSeparators(dir.path()));
        main->save().setClock([] { return kMoment; });
        test::saveAndWait(main->save()); // the file, checked by the caller
        return SaveHandler::savedFileName(QDir::toNativeSeparators(dir.path()), kMoment);
    }
};

} // namespace

class HiDpiTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(screenNamed("normal") && screenNamed("double"),
                 "the headless platform was not given its two screens");
        QCOMPARE(screenNamed("double")->devicePixelRatio(),
                 2 * screenNamed("normal")->devicePixelRatio());
    }

    void layoutStaysAndSavesHoldDevicePixels_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("normal scale") << "normal";
        QTest::newRow("twice the scale") << "double";
    }
    void layoutStaysAndSavesHoldDevicePixels() {
        QFETCH(QString, screen);
        QScreen* target = screenNamed(screen);
        Scene s;
        QVERIFY(s.showOn(target));
        SkinWindow* w = s.main->window();
        QCOMPARE(w->screen(), target);
        QCOMPARE(w->devicePixelRatioF(), target->devicePixelRatio());
        QCOMPARE(w->size(), QSize(369, 253));
        for (const ControlDescription& d : mainWindowDescription().controls) {
            const QWidget* control = w->findChild<QWidget*>(d.name, Qt::FindDirectChildrenOnly);
            if (control && d.name != names::IconBox) {
                QCOMPARE(control->geometry(), d.rect);
            }
        }

        QTemporaryDir dir;
        const QImage saved(s.save(dir));
        QCOMPARE(s.prompts.lastMessage().title, QString("Zelvor提示：保存成功！"));
        const QImage expected = s.expectedAvatar();
        QCOMPARE(saved.size(), QSize(150, 150) * w->devicePixelRatioF());
        QCOMPARE(saved.size(), expected.size());
        // A box decoded for logical pixels and enlarged would show grey, not stripes.
        const double difference = test::meanDifference(saved, expected);
        QVERIFY2(difference < 10, qPrintable(QString("mean difference %1").arg(difference)));
    }

    // The one renderer draws the boxes and the save: the saved file holds the very pixels the
    // window shows in the avatar box, the skin through a transparent picture, and the icon
    // cut at the box's edge.
    void savedFileIsWhatTheScreenShows_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("transparent"); // the avatar picture partly transparent
        QTest::addColumn<QPoint>("iconAt");    // in the box; the box is 150 x 150
        for (const char* screen : {"normal", "double"}) {
            QTest::addRow("%s, transparent avatar", screen) << screen << true << QPoint(88, 88);
            QTest::addRow("%s, icon over the right edge", screen)
                << screen << false << QPoint(120, 30);
            QTest::addRow("%s, icon over the bottom left corner, transparent avatar", screen)
                << screen << true << QPoint(-25, 110);
        }
    }
    void savedFileIsWhatTheScreenShows() {
        QFETCH(QString, screen);
        QFETCH(bool, transparent);
        QFETCH(QPoint, iconAt);
        Scene s;
        QVERIFY(s.showOn(screenNamed(screen)));
        AvatarDocument& document = s.main->document();
        if (transparent) {
            document.setPicture(Layer::Avatar, holdPicture(partlyTransparentPng()).picture);
        }
        document.setIconPos(iconAt);
        QCOMPARE(s.main->controls().icon->pos(), s.main->controls().avatar->pos() + iconAt);
        const qreal dpr = s.main->window()->devicePixelRatioF();
        const QImage screenShows = s.avatarOnScreen();
        QCOMPARE(screenShows.size(), QSize(150, 150) * dpr);

        // The capture that saving encodes, exactly.
        const QImage capture = captureAvatar(document, s.main->view().screenLook());
        QCOMPARE(capture.size(), screenShows.size());
        const int largest = test::largestDifference(capture, screenShows);
        QVERIFY2(largest <= 1, qPrintable(QString("off by %1").arg(largest)));

        // The saved file, as near as JPEG gets, in each part: the skin shows through where the
        // picture is transparent, and the icon is there up to the box's edge.
        QTemporaryDir dir;
        const QImage saved(s.save(dir));
        QCOMPARE(saved.size(), screenShows.size());
        const QRect iconPart =
            QRect(iconAt * dpr, QSize(60, 60) * dpr) & QRect(QPoint(0, 0), saved.size());
        const QRect parts[] = {saved.rect(), iconPart,
                               QRect(QPoint(int(100 * dpr), 0), QSize(50, 80) * dpr)};
        for (const QRect& part : parts) {
            const double difference = test::meanDifference(saved, screenShows, part);
            QVERIFY2(difference < 3, qPrintable(QString("mean difference %1 in %2,%3 %4x%5")
                                                    .arg(difference)
                                                    .arg(part.x())
                                                    .arg(part.y())
                                                    .arg(part.width())
                                                    .arg(part.height())));
        }
    }

    void anotherScreenRedrawsForItsScale() {
        Scene startedThere;
        QVERIFY(startedThere.showOn(screenNamed("double")));
        const QImage sharp = startedThere.leftPart();
        startedThere.main->window()->hide();

        Scene moved;
        QVERIFY(moved.showOn(screenNamed("normal")));
        const QImage plain = moved.leftPart();
        moved.main->window()->setScreen(screenNamed("double"));
        QTRY_COMPARE(moved.main->window()->devicePixelRatioF(),
                     screenNamed("double")->devicePixelRatio());
        const QImage afterMove = moved.leftPart();
        QCOMPARE(afterMove.size(), sharp.size());
        // Skin, pictures and text all as if the window had started there.
        int apart = pixelsApart(afterMove, sharp);
        QVERIFY2(apart == 0, qPrintable(QString("%1 pixels differ").arg(apart)));

        moved.main->window()->setScreen(screenNamed("normal"));
        QTRY_COMPARE(moved.main->window()->devicePixelRatioF(),
                     screenNamed("normal")->devicePixelRatio());
        const QImage back = moved.leftPart();
        QCOMPARE(back.size(), plain.size());
        apart = pixelsApart(back, plain);
        QVERIFY2(apart == 0, qPrintable(QString("%1 pixels differ").arg(apart)));
    }
};

// The headless platform reads its screens from a file named on its command. The command is
// split at colons, so the file is named relative to here, without a drive letter.
int main(int argc, char** argv) {
    QTemporaryDir dir(QDir::current().filePath("hidpi-XXXXXX"));
    QFile config(QDir::current().relativeFilePath(dir.filePath("screens.json")));
    if (!config.open(QIODevice::WriteOnly) || config.write(R"({"screens": [
            {"name": "normal", "x": 0, "y": 0, "width": 1280, "height": 800, "dpr": 1},
            {"name": "double", "x": 1280, "y": 0, "width": 1280, "height": 800, "dpr": 2}
        ]})") < 0) {
        return EXIT_FAILURE;
    }
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    QApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HiDpiTest.moc"
