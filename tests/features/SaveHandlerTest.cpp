#include "features/SaveHandler.h"

#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "features/ControlNames.h"
#include "platform/PropertyIds.h"
#include "platform/skin/SkinPicture.h"
#include "support/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <jpeglib.h>

using namespace pelomir;

namespace {

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kName = QStringLiteral("Kwent2024年3月5日14时7分9秒.jpg");

struct Sampling {
    int components = 0;
    bool fullChroma = false;
    bool ok = false;
};

Sampling jpegSampling(const QByteArray& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    Sampling s;
    if (bytes.startsWith("\xff\xd8") && jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        s.ok = true;
        s.components = info.num_components;
        s.fullChroma = true;
        for (int i = 0; i < info.num_components; ++i) {
            s.fullChroma &=
                info.comp_info[i].h_samp_factor == 1 && info.comp_info[i].v_samp_factor == 1;
        }
    }
    jpeg_destroy_decompress(&info);
    return s;
}

// Largest difference of any channel between two pictures of one size.
int maxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            worst = std::max({worst, qAbs(p.red() - q.red()), qAbs(p.green() - q.green()),
                              qAbs(p.blue() - q.blue())});
        }
    }
    return worst;
}

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir pictures;
    std::unique_ptr<MainWindow> main = MainWindow::load(mainWindowDescription());

    Fixture() {
        main->runTime().setRunDirectory(QDir::toNativeSeparators(dir.path()));
        main->runTime().setClock([] { return kMoment; });
        main->saveHandler().setFallbackDirectory(pictures.path());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }
    RunTime& rt() { return main->runTime(); }
    QImage onScreen() { return rt().screenImage(rt().windowHandle(names::AvatarBox)); }
    test::SeenMessage save() {
        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        main->saveHandler().save();
        return seen;
    }
    void moveIcon(int left, int top) {
        rt().writeProperty(names::IconBox, prop::Left, left);
        rt().writeProperty(names::IconBox, prop::Top, top);
    }
};

} // namespace

class SaveHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileName_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        const QString s = QDir::separator();
        const QString tools = s + "opt" + s + "pelomir";
        QTest::newRow("all parts") << tools << kMoment << tools + s + kName;
        QTest::newRow("no seconds") << tools << QDateTime(QDate(2024, 11, 20), QTime(9, 30))
                                    << tools + s + "Kwent2024年11月20日9时30分.jpg";
        QTest::newRow("whole hour") << tools << QDateTime(QDate(2024, 11, 20), QTime(18, 0))
                                    << tools + s + "Kwent2024年11月20日18时.jpg";
        QTest::newRow("midnight") << tools << QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                                  << tools + s + "Kwent2025年1月1日.jpg";
        QTest::newRow("root") << QString() << kMoment << s + kName;
    }
    void fileName() {
        QFETCH(QString, directory);
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        QCOMPARE(SaveHandler::savedFileName(directory, moment), expected);
    }

    void savesASharpJpegOfWhatIsShown_data() {
        QTest::addColumn<QPoint>("iconAt");
        QTest::addColumn<bool>("emptyAvatar");
        QTest::newRow("icon at its start") << QPoint(96, 136) << false;
        QTest::newRow("icon half outside") << QPoint(128, 60) << false;
        QTest::newRow("icon elsewhere") << QPoint(300, 10) << false;
        QTest::newRow("empty avatar box") << QPoint(96, 136) << true;
    }
    void savesASharpJpegOfWhatIsShown() {
        QFETCH(QPoint, iconAt);
        QFETCH(bool, emptyAvatar);
        Fixture f;
        f.moveIcon(iconAt.x(), iconAt.y());
        if (emptyAvatar) {
            f.rt().control<SkinPicture>(names::AvatarBox)->setPictureBytes({});
        }
        const QImage shown = f.onScreen();
        const test::SeenMessage seen = f.save();

        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(seen.text, "以保存到：" + QDir::toNativeSeparators(f.dir.path()) + "下");
        QFile file(f.dir.filePath(kName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Sampling sampling = jpegSampling(bytes);
        QVERIFY(sampling.ok);
        QCOMPARE(sampling.components, 3);
        QVERIFY(sampling.fullChroma);
        const QImage saved = QImage::fromData(bytes, "JPEG");
        QCOMPARE(saved.size(), QSize(150, 150));
        QVERIFY2(maxDifference(saved, shown) <= 40, "saved pixels differ from the screen");
        // Nothing else is left in the folder: no temporary file.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void savingChangesNothingInTheWindow() {
        Fixture f;
        auto* avatar = f.rt().control<SkinPicture>(names::AvatarBox);
        auto* icon = f.rt().control<SkinPicture>(names::IconBox);
        const QByteArray avatarBytes = avatar->pictureBytes();
        const QRect iconPlace = icon->geometry();
        f.save();
        QCOMPARE(avatar->pictureBytes(), avatarBytes);
        QCOMPARE(icon->geometry(), iconPlace);
    }

    void twoSavesInOneSecondLeaveTheLater() {
        Fixture f;
        f.save();
        f.moveIcon(10, 50);
        const QImage later = f.onScreen();
        f.save();
        const QImage saved(f.dir.filePath(kName));
        QVERIFY(maxDifference(saved, later) <= 40);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void unwritableRunDirectoryFallsBackToPictures() {
        Fixture f;
        // A folder below a regular file cannot exist, for root too.
        QFile blocker(f.dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.rt().setRunDirectory(QDir::toNativeSeparators(f.dir.filePath("blocker/app")));
        const test::SeenMessage seen = f.save();
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(seen.text, "以保存到：" + QDir::toNativeSeparators(f.pictures.path()) + "下");
        QVERIFY(QFile::exists(f.pictures.filePath(kName)));

        // Neither writable: an error naming the file, and no file anywhere.
        f.main->saveHandler().setFallbackDirectory(f.dir.filePath("blocker/pictures"));
        QVERIFY(QFile::remove(f.pictures.filePath(kName)));
        const test::SeenMessage failed = f.save();
        QCOMPARE(failed.title, QString("Zelvor提示：保存失败"));
        QVERIFY(failed.text.contains(kName));
        QVERIFY(!QFile::exists(f.pictures.filePath(kName)));
    }

    void fullDiskLeavesNoFileAndSaysSo() {
        Fixture f;
        f.main->saveHandler().writer().setWriteHookForTesting([](const char*, qint64) -> qint64 {
            errno = ENOSPC;
            return -1;
        });
        const test::SeenMessage seen = f.save();
        QCOMPARE(seen.title, QString("Zelvor提示：保存失败"));
        QVERIFY(seen.text.contains(kName));
        QVERIFY(seen.text.contains("磁盘空间不足"));
        QVERIFY(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(SaveHandlerTest)
#include "SaveHandlerTest.moc"
