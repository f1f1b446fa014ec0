/*
 * Runs one failing download through the whole main window and checks what a user could then pass
 * on. A local server plays the proxy and answers 503, Return in the number box starts the
 * download, and a callback reads the failure box while it is open. The log file and the copied
 * text are compared once the download has finished.
 */
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/DownloadHandler.h"
#include "features/Messages.h"
#include "platform/os/ProgramLog.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinWindow.h"
#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

// A download that fails in the real window, through a proxy that carries a password: the
// failure's detail is in the log file and in what the box's 复制详细信息 copies, with the
// version; the password is in neither.
class FailureReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function, also after one that stopped at a failed check.
    void cleanup() { removeLog(); }

    void failedDownloadIsReported() {
        QTemporaryDir state;
        // The log is installed before the window is made, in a temporary folder that is read back
        // at the end.
        installLog({state.path(), false});
        test::EnvironmentGuard env;
        LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
            return LoopbackHttpServer::Reply::http(503, "busy");
        });
        // Kept apart from the credentials, as this is the part both reports must show.
        const QByteArray proxy = "127.0.0.1:" + QByteArray::number(server.port());
        env.proxyThrough("http://anna:s3cret@" + proxy);
        auto main = WindowAssembly::load(mainWindowDescription());
        QVERIFY(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
        QApplication::clipboard()->clear();

        // The callback only collects: a failed QVERIFY inside it would return from the lambda and
        // not from the test.
        QString boxText;
        bool openAfterCopy = false;
        QString copied;
        // Set up before the download starts, so that it is ready whenever the box appears.
        test::whenModalShows([&](QWidget* modal) {
            boxText = test::readableText(modal);
            auto* copy = modal->findChild<QAbstractButton*>("copyDetails");
            if (copy) {
                QTest::mouseClick(copy, Qt::LeftButton);
                QTest::qWait(20);
                openAfterCopy = modal->isVisible();
                copied = QApplication::clipboard()->text();
            }
            // Copying leaves the box open, so it has to be closed here for the window to go on.
            modal->close();
        });
        SkinEdit* number = main->controls().number;
        number->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), "10001");
        // The spy has to exist before Return is pressed, or an early signal would be missed.
        QSignalSpy done(&main->download(), &DownloadHandler::finished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(done.wait(10000));

        // Still empty if no box came up.
        QVERIFY(!boxText.isEmpty());
        QVERIFY(openAfterCopy);
        const QString logged =
            QString::fromUtf8(test::contentOf(QDir(state.path()).filePath("pelomir.log")));
        for (const QString& where : {logged, copied}) {
            QVERIFY2(where.contains("HTTP status 503"), qPrintable(where));
            QVERIFY2(where.contains(QString::fromLatin1("http://" + proxy)), qPrintable(where));
            QVERIFY2(!where.contains("s3cret") && !where.contains("anna"), qPrintable(where));
        }
        QVERIFY2(copied.startsWith(messages::DownloadFailedTitle + "\n"), qPrintable(copied));
        QVERIFY2(copied.contains(boxText), qPrintable(copied));
        QVERIFY2(copied.contains("Pelomir " + QString(PELOMIR_VERSION)), qPrintable(copied));
    }
};

QTEST_MAIN(FailureReportTest)
#include "FailureReportTest.moc"
