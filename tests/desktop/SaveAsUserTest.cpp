#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/SaveHandler.h"
#include "platform/os/RunDirectory.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ModalDriver.h"
#include "support/PixelProbes.h"
#include "support/PointerDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace pelomir;

// Saving as the installed program does it for an ordinary user: the run
// directory is that of /usr/bin/pelomir, which only root may write, and the
// Pictures folder is whatever the user's desktop names. Run by
// tests/desktop/installed-save.sh as a user made for it; as root it skips.

class SaveAsUserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveFromTheInstalledFolderGoesToPictures() {
        const QString runDirectory = runDirectoryOf(QStringLiteral("/usr/bin/pelomir"));
        if (QFileInfo(runDirectory).isWritable()) {
            QSKIP("this user can write the program's folder; run as an ordinary user");
        }
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(!pictures.isEmpty());

        auto main = WindowAssembly::load(mainWindowDescription());
        QVERIFY(main);
        main->save().setRunDirectory(runDirectory);
        // A moment of its own, so an earlier save in the same second is no match.
        const QDateTime moment(QDate(2001, 2, 3), QTime(4, 5, 6));
        main->save().setClock([moment] { return moment; });
        const QString expected = QDir(pictures).filePath("Kwent2001年2月3日4时5分6秒.jpg");
        QFile::remove(expected);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));

        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        const QPoint save = main->controls().save->geometry().center();
        test::PointerDriver(main->window()).click(save);
        QTRY_VERIFY(seen.shown);

        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QVERIFY(seen.text.startsWith("已保存到：" + QDir::toNativeSeparators(pictures) + "下\n" +
                                     QFileInfo(expected).fileName() + "\n\n"));
        QVERIFY(QFileInfo(expected).isFile());
        // What the window shows in the avatar box, the icon over it.
        const QImage shown =
            main->window()->grabContent(main->controls().avatar->geometry()).toImage();
        const QImage saved(expected);
        QCOMPARE(saved.size(), shown.size());
        const double difference = test::meanDifference(saved, shown);
        QVERIFY2(difference < 3, qPrintable(QString("mean difference %1").arg(difference)));
        QVERIFY(QDir(runDirectory).entryList({"Kwent*.jpg"}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(SaveAsUserTest)
#include "SaveAsUserTest.moc"
