#include "app/MainWindow.h"
#include "app/WindowDescription.h"
#include "features/ControlNames.h"
#include "platform/RunTime.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"

#include <QDir>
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
        const QString runDirectory = RunTime::runDirectoryOf(QStringLiteral("/usr/bin/pelomir"));
        if (QFileInfo(runDirectory).isWritable()) {
            QSKIP("this user can write the program's folder; run as an ordinary user");
        }
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(!pictures.isEmpty());

        auto main = MainWindow::load(mainWindowDescription());
        QVERIFY(main);
        main->runTime().setRunDirectory(runDirectory);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        const QStringList before = QDir(pictures).entryList({"Kwent*.jpg"}, QDir::Files);

        test::SeenMessage seen;
        test::acceptNextMessage(&seen);
        const QPoint save = main->control(names::SaveButton)->widget()->geometry().center();
        test::PointerDriver(main->window()).click(save);
        QTRY_VERIFY(seen.shown);

        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
        QCOMPARE(seen.text, "以保存到：" + QDir::toNativeSeparators(pictures) + "下");
        QCOMPARE(QDir(pictures).entryList({"Kwent*.jpg"}, QDir::Files).size(), before.size() + 1);
        QVERIFY(QDir(runDirectory).entryList({"Kwent*.jpg"}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(SaveAsUserTest)
#include "SaveAsUserTest.moc"
