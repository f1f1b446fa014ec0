#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "features/ControlNames.h"
#include "features/SaveHandler.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/os/PropertyIds.h"
#include "platform/skin/SkinPicture.h"
#include "support/ModalDriver.h"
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

// Average over every pixel and channel of the difference of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const QRgb s = p.pixel(x, y);
            const QRgb t = q.pixel(x, y);
            sum +=
                qAbs(qRed(s) - qRed(t)) + qAbs(qGreen(s) - qGreen(t)) + qAbs(qBlue(s) - qBlue(t));
        }
    }
    return double(sum) / (3.0 * p.width() * p.height());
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
    std::unique_ptr<MainWindow> main = MainWindow::load(mainWindowDescription());
    QByteArray stripes = test::makeStripes(QSize(600, 600), "png");

    bool showOn(QScreen* screen) {
        SkinWindow* w = main->window();
        w->setScreen(screen);
        w->move(screen->geometry().center() - w->rect().center());
        main->runTime().control<SkinPicture>(names::AvatarBox)->setPictureBytes(stripes);
        main->runTime().writeProperty(names::IconBox, prop::Left, 250);
        main->show();
        return QTest::qWaitForWindowExposed(w);
    }
    // What the avatar box should show: the stripes decoded for its device pixels.
    QImage expectedAvatar() const {
        const qreal dpr = main->window()->devicePixelRatioF();
        const QSize device = (QSizeF(150, 150) * dpr).toSize();
        return PictureDecoder::decode(stripes, device, DisplayMode::Stretch).image;
    }
    // The left part of the window: skin, avatar box, banner and hint text, but
    // none of the controls whose look follows the keyboard focus.
    QImage leftPart() const { return main->window()->grab(QRect(0, 0, 162, 253)).toImage(); }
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
            const QWidget* control = s.main->control(d.name)->widget();
            if (control && d.name != names::IconBox) {
                QCOMPARE(control->geometry(), d.rect);
            }
        }

        QTemporaryDir dir;
        RunTime& rt = s.main->runTime();
        rt.setRunDirectory(QDir::toNativeSeparators(dir.path()));
        rt.setClock([] { return kMoment; });
        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        s.main->saveHandler().save();
        QVERIFY(seen.shown);

        const QImage saved(SaveHandler::savedFileName(dir.path(), kMoment));
        const QImage expected = s.expectedAvatar();
        QCOMPARE(saved.size(), QSize(150, 150) * w->devicePixelRatioF());
        QCOMPARE(saved.size(), expected.size());
        // A box decoded for logical pixels and enlarged would show grey, not stripes.
        const double difference = meanDifference(saved, expected);
        QVERIFY2(difference < 10, qPrintable(QString("mean difference %1").arg(difference)));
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
