/*
 * Runs the main window with a set of libraries named as missing in an environment variable, and
 * checks what a download, a save, a copy and an import tell the user. The window, the scripted
 * prompts and the temporary folder are set up once and shared by the tests. Messages and hints
 * therefore outlast the test that caused them, and each test reads the text right after its own
 * action.
 */
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/DownloadHandler.h"
#include "features/EditController.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "features/SaveHandler.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinLabel.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/ImportWait.h"
#include "support/PointerDriver.h"
#include "support/SaveWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

// The window of a program whose installation lacks libcurl, libjpeg, libtiff, libheif and
// libjxl: each is
// loaded when first needed, and each is missed with the same advice.
class MissingLibraryTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the prompts outlive the window, which is given
    // their address in initTestCase().
    test::ScriptedPrompts m_prompts;
    std::unique_ptr<WindowAssembly> m_main;
    QTemporaryDir m_folder;

    QString lastMessage() const { return m_prompts.lastMessage().text; }

private Q_SLOTS:
    void initTestCase() {
#ifdef Q_OS_WIN
        // Set before the window is loaded, so the list is in place for whatever the window looks
        // up from then on.
        qputenv("PELOMIR_TEST_MISSING_LIBRARIES",
                "libcurl.dll,libcurl-d.dll,libjpeg-62,libjpeg,libjpeg-8,libjpeg-7,libtiff,"
                "libtiff-6,libheif,libheif-1,libjxl");
#else
        qputenv("PELOMIR_TEST_MISSING_LIBRARIES", "curl,jpeg,tiff,heif,libjxl.so.0.7");
#endif
        m_main = WindowAssembly::load(mainWindowDescription());
        m_main->setPrompts(&m_prompts);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main->window()));
    }

    void downloadSaysReinstall() {
        m_main->controls().number->setText(QStringLiteral("10001"));
        QSignalSpy done(&m_main->download(), &DownloadHandler::finished);
        test::PointerDriver(m_main->window()).click({228, 140});
        // The download may end while the click is still being handled. wait() counts only later
        // signals, so it would then time out; the spy's list is looked at first.
        QVERIFY(!done.isEmpty() || done.wait(10000));
        QCOMPARE(lastMessage(), "程序安装不完整（缺少 libcurl），请重新安装 Pelomir。");
    }

    void saveSaysReinstall() {
        m_main->save().setRunDirectory(QDir::toNativeSeparators(m_folder.path()));
        // The save comes to its end although nothing is written; the failure shows in the message
        // and in the empty folder.
        QVERIFY(test::saveAndWait(m_main->save()));
        QVERIFY2(
            lastMessage().endsWith("原因：程序安装不完整（缺少 libjpeg），请重新安装 Pelomir。"),
            qPrintable(lastMessage()));
        QVERIFY(QDir(m_folder.path()).isEmpty());
    }

    void copySaysReinstall() {
        SkinPicture* avatar = m_main->controls().avatar;
        test::PointerDriver(m_main->window()).click(avatar->geometry().center());
        // The click before this gives the avatar box the focus, so Ctrl+C copies the picture. The
        // advice then comes in the hint line, not in a message box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(m_main->controls().hint->text(),
                 "程序安装不完整（缺少 libjpeg），请重新安装 Pelomir。");
    }

    void importSaysReinstall_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg") << QStringLiteral("photo.jpg");
        QTest::newRow("tiff") << QStringLiteral("scan.tif");
        QTest::newRow("heic") << QStringLiteral("photo.heic");
        QTest::newRow("jxl") << QStringLiteral("photo.jxl");
    }
    void importSaysReinstall() {
        QFETCH(QString, name);
        const QString path = m_folder.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The files hold real pictures. HEIC and JXL come from stored fixtures, JPEG and TIFF are
        // encoded here.
        if (name.endsWith("heic") || name.endsWith("jxl")) {
            file.write(
                test::fixtureBytes(name.endsWith("jxl") ? "quadrants.jxl" : "quadrants.heic"));
        } else {
            const char* format = name.endsWith("jpg") ? "JPEG" : "TIFF";
            file.write(test::encoded(test::filled({40, 40}, Qt::red), format));
        }
        file.close();
        const PictureRef before = m_main->document().picture(Layer::Avatar);
        QVERIFY(!test::importFile(m_main->editor().importer(), Layer::Avatar, path));
        // The text names all four libraries whichever one the row's format needs.
        QCOMPARE(
            lastMessage(),
            "程序安装不完整（缺少 libjpeg、libtiff、libheif 或 libjxl），请重新安装 Pelomir。");
        QCOMPARE(m_main->document().picture(Layer::Avatar), before);
        QVERIFY(QFile::remove(path));
    }
};

QTEST_MAIN(MissingLibraryTest)
#include "MissingLibraryTest.moc"
