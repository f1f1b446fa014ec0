/*
 * Runs the batch dialog as a user would: opened from the avatar's menu, filled by key presses and
 * started by a click, while a local server answers the requests for avatars. Each test builds its
 * own Fixture, opens the dialog with openFromMenu(), enters numbers with type() and, where a run
 * starts, waits for runEnded. The results are then read from the dialog's rows and labels, its run
 * and the output folder, which must agree.
 */
#include "app/BatchDialog.h"

#include "app/EditMenus.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/BatchMessages.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/AvatarServer.h"
#include "support/EnvironmentGuard.h"
#include "support/KeyDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;

namespace {

// Members go in reverse order, so the window is destroyed while the prompts it points to, the
// server and the folder still exist.
struct Fixture {
    test::EnvironmentGuard env;
    test::AvatarServer server{20};
    test::ScriptedPrompts prompts;
    QTemporaryDir folder;
    std::unique_ptr<WindowAssembly> main = WindowAssembly::load(mainWindowDescription());

    Fixture() {
        env.proxyThrough(server.proxy());
        main->setPrompts(&prompts);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main->window()));
    }

    // 批量制作… from the avatar's menu, as the right button opens it.
    BatchDialog* openFromMenu() {
        SkinPicture* avatar = main->controls().avatar;
        const QPoint at(20, 20);
        // The menu event is sent itself, since a right click raises it on press or on release
        // depending on the platform.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, avatar->mapToGlobal(at));
        QApplication::sendEvent(avatar, &event);
        QMenu& menu = main->menus().avatarMenu();
        for (QAction* action : menu.actions()) {
            if (action->text() == messages::MenuBatch) {
                action->trigger();
            }
        }
        menu.close();
        // Null when no menu entry had the text; callers check for it before anything else.
        auto* dialog = main->window()->findChild<BatchDialog*>();
        if (dialog && QTest::qWaitForWindowExposed(dialog)) {
            // Keeps what a run writes inside the temporary folder; out does not exist yet.
            dialog->setFolder(folder.filePath("out"));
        }
        return dialog;
    }
    static void type(QWidget* box, const QString& text) {
        QVERIFY(test::focusForKeys(box));
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                // Return goes between lines only: two lines are typed as the first, one Return,
                // the second.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QTest::keyClicks(QApplication::focusWidget(), lines[i]);
        }
    }
};

QString rowText(const BatchDialog& dialog, int row) {
    return dialog.stateList()->item(row)->text();
}

} // namespace

class BatchDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void makesTheDesignForEachNumber();
    void cancelStopsAndTheWindowStaysLive();
    void refusesWithoutNumbers();
};

void BatchDialogTest::makesTheDesignForEachNumber() {
    Fixture f;
    BatchDialog* dialog = f.openFromMenu();
    QVERIFY(dialog);
    // Five entries give three rows: the second 30001 is a duplicate and abc is no number.
    Fixture::type(dialog->numbersBox(), "30001 40401\n30002, 30001 abc");
    QSignalSpy ended(dialog, &BatchDialog::runEnded);
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    QVERIFY(ended.wait(15000));
    QCOMPARE(test::entriesOf(f.folder.filePath("out")), (QStringList{"30001.png", "30002.png"}));
    QCOMPARE(QImage(f.folder.filePath("out/30001.png")).size(), QSize(640, 640));
    const QString note = dialog->noteLabel()->text();
    QVERIFY2(note.contains("abc") && note.contains(messages::batchDuplicates({"30001"})),
             qPrintable(note));
    // 40401 fails without stopping the run: two written, one failed.
    QCOMPARE(dialog->summaryLabel()->text(), messages::batchSummary(2, 1, 0));
    QCOMPARE(dialog->stateList()->count(), 3);
    QCOMPARE(rowText(*dialog, 0), "30001  " + messages::batchWritten("30001.png"));
    QVERIFY(rowText(*dialog, 1).contains("HTTP 404"));
    // Failed numbers count as done, or the bar would stop at 2.
    QCOMPARE(dialog->progressBar()->value(), 3);
    QCOMPARE(dialog->progressBar()->text(), messages::batchProgress(3, 3));
    QCoreApplication::processEvents();
    test::keepShot(dialog->grab().toImage(), "batch-dialog");

    QVERIFY(dialog->copyButton()->isEnabled());
    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    // The copied text opens with the failure, though 30001 stands before it in the rows.
    QVERIFY2(copied.startsWith(QString::fromUtf8("40401：头像服务器返回了错误：HTTP 404")),
             qPrintable(copied));
    QTest::mouseClick(dialog->openFolderButton(), Qt::LeftButton);
    // value(0) gives an empty string if no folder was opened, so the check fails instead of
    // reading past the end.
    QCOMPARE(f.prompts.openedFolders().value(0),
             QDir::toNativeSeparators(f.folder.filePath("out")));
}

void BatchDialogTest::cancelStopsAndTheWindowStaysLive() {
    Fixture f;
    // The numbers typed below all begin with 305, so none is answered and the run cannot end by
    // itself.
    f.server.hangFor("305");
    BatchDialog* dialog = f.openFromMenu();
    QVERIFY(dialog);
    Fixture::type(dialog->numbersBox(), "30501 30502 30503 30504 30505");
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    QVERIFY(!dialog->startButton()->isEnabled());
    // Four requests run at once; the fifth number waits its turn.
    QTRY_COMPARE(dialog->run()->count(BatchItem::State::Working), 4);
    // The main window takes typing meanwhile.
    Fixture::type(f.main->controls().number, "123");
    QCOMPARE(f.main->controls().number->text(), "123");
    QSignalSpy ended(dialog, &BatchDialog::runEnded);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QVERIFY(ended.wait(3000));
    // Both the four under way and the one never begun end as cancelled.
    QCOMPARE(dialog->run()->count(BatchItem::State::Cancelled), 5);
    QCOMPARE(rowText(*dialog, 4), "30505  " + messages::BatchCancelledState);
    QVERIFY(test::entriesOf(f.folder.filePath("out")).isEmpty());
    QVERIFY(dialog->startButton()->isEnabled());
}

void BatchDialogTest::refusesWithoutNumbers() {
    Fixture f;
    BatchDialog* dialog = f.openFromMenu();
    QVERIFY(dialog);
    Fixture::type(dialog->numbersBox(), "12 hello");
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    QVERIFY(!dialog->run());
    // 12 is not taken as a number either; the note may name the refused entries first, hence
    // endsWith().
    QVERIFY(dialog->noteLabel()->text().endsWith(messages::BatchNoNumbers));
    QVERIFY(dialog->startButton()->isEnabled());
}

QTEST_MAIN(BatchDialogTest)
#include "BatchDialogTest.moc"
