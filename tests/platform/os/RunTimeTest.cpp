/*
 * Exercises RunTime: its static helpers for paths, texts and files, and the clock, boxes and
 * window calls of an object. A box blocks its caller until it is answered, so those tests first
 * arrange what happens when it shows and then open it. The arranged code stores what it saw in
 * locals of the test, which are checked once the call has returned.
 */
#include "platform/os/RunTime.h"

#include "platform/ui/QtTranslations.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace pelomir;

class RunTimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runDirectory_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        // Built with the native separator so that the rows hold on each platform.
        const QString s = QDir::separator();
        QTest::newRow("folder") << s + "opt" + s + "pelomir" + s + "pelomir"
                                << s + "opt" + s + "pelomir";
        QTest::newRow("root") << s + "pelomir" << QString();
        QTest::newRow("no folder") << "pelomir" << QString();
    }
    void runDirectory() {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        QCOMPARE(RunTime::runDirectoryOf(program), expected);
    }

    void joinTextsTreatsAbsentAsEmpty() {
        // The null string in the middle adds nothing, and the texts around it are joined without a
        // separator.
        QCOMPARE(RunTime::joinTexts({"以保存到：", QString(), "/opt", "下"}),
                 QString("以保存到：/opt下"));
        QCOMPARE(RunTime::joinTexts({}), QString());
    }

    void readAndWriteFiles() {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.bin");
        // The length is passed because the first byte is zero: 2 + 7 + 1 makes 10, and without it
        // the array would be empty.
        const QByteArray bytes("\x00\x01picture\xff", 10);
        QVERIFY(RunTime::writeFile(file, bytes));
        QCOMPARE(RunTime::readFile(file), bytes);
        // Writing again empties the file first.
        QVERIFY(RunTime::writeFile(file, "x"));
        QCOMPARE(RunTime::readFile(file), QByteArray("x"));
        // Writing nothing succeeds and leaves an empty file. Reading gives empty bytes for an
        // unreadable file as well, so the result of the write matters here.
        QVERIFY(RunTime::writeFile(file, {}));
        QVERIFY(RunTime::readFile(file).isEmpty());

        // No name, a folder that does not exist and a folder in place of the file: each write
        // reports false, and the reads below give empty bytes.
        QVERIFY(!RunTime::writeFile(QString(), "x"));
        QVERIFY(!RunTime::writeFile(dir.filePath("missing/a.bin"), "x"));
        QVERIFY(!RunTime::writeFile(dir.path(), "x"));
        QVERIFY(RunTime::readFile(QString()).isEmpty());
        QVERIFY(RunTime::readFile(dir.filePath("missing.bin")).isEmpty());
        QVERIFY(RunTime::readFile(dir.path()).isEmpty());
    }

    void currentTimeIsWholeSecondsFromTheClock() {
        RunTime rt(nullptr, "/opt");
        // The 654 milliseconds must be cut off; rounding would give 10 seconds instead of 9.
        const QDateTime fixed(QDate(2024, 3, 5), QTime(14, 7, 9, 654));
        rt.setClock([fixed] { return fixed; });
        QCOMPARE(rt.currentTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        RunTime real(nullptr, "/opt");
        QCOMPARE(real.currentTime().time().msec(), 0);
    }

    void messageBoxTitleDefaults() {
        RunTime rt(nullptr, "/opt");
        test::SeenMessage seen;
        // This has to come before messageBox, which returns only after the box is closed.
        test::acceptNextMessage(&seen);
        QCOMPARE(rt.messageBox("你好", mb::Ok), mb::ResultOk);
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QString("你好"));
        QCOMPARE(seen.title, QString("信息："));

        // The second box needs an answer of its own arranged; seen is then filled anew.
        test::acceptNextMessage(&seen);
        rt.messageBox("保存了", mb::Ok, "Zelvor提示：保存成功！");
        QCOMPARE(seen.title, QString("Zelvor提示：保存成功！"));
    }

    // Qt's own texts are Chinese whatever the locale; the tests run under LANG=C.
    void messageBoxButtonsAreChinese_data() {
        QTest::addColumn<unsigned>("flags");
        // Listed in sorted order, since the texts found are sorted before they are compared.
        // Cancel sorts before OK, so the second row presses Cancel.
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("result"); // of pressing the first of them
        QTest::newRow("ok") << mb::Ok << QStringList{"确定"} << mb::ResultOk;
        QTest::newRow("ok, cancel")
            << (mb::OkCancel | mb::IconWarning) << QStringList{"取消", "确定"} << mb::ResultCancel;
        // The texts include the & that marks the shortcut key, as text() returns it.
        QTest::newRow("yes, no") << (mb::YesNo | mb::IconQuestion)
                                 << QStringList{"否(&N)", "是(&Y)"} << mb::ResultNo;
    }
    void messageBoxButtonsAreChinese() {
        QFETCH(unsigned, flags);
        QFETCH(QStringList, buttons);
        QFETCH(int, result);
        // The translations must be in place before the box creates its buttons.
        QVERIFY(installQtTranslations());
        RunTime rt(nullptr, "/opt");
        QStringList shown;
        test::whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                // Another kind of modal is closed so that the test fails on an empty list rather
                // than waiting for ever.
                modal->close();
                return;
            }
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
            }
            // The order of buttons depends on the platform's style, so it is taken out of the
            // comparison.
            shown.sort();
            const QList<QAbstractButton*> all = box->buttons();
            for (QAbstractButton* b : all) {
                if (b->text() == buttons.constFirst()) {
                    b->click();
                }
            }
        });
        QCOMPARE(rt.messageBox("要继续吗？", flags), result);
        QCOMPARE(shown, buttons);
    }

    void choiceBoxAnswersWithTheButtonPressed_data() {
        QTest::addColumn<QString>("press"); // a button's text, or a key
        QTest::addColumn<int>("expected");
        // The answer is the button's index in the list passed to choiceBox.
        QTest::newRow("first button") << "打开文件夹" << 0;
        QTest::newRow("last button") << "确定" << 1;
        QTest::newRow("Return takes the last") << "<Return>" << 1;
        QTest::newRow("Esc takes the last") << "<Esc>" << 1;
    }
    void choiceBoxAnswersWithTheButtonPressed() {
        QFETCH(QString, press);
        QFETCH(int, expected);
        RunTime rt(nullptr, "/opt");
        QStringList leftToRight;
        test::whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QList<QAbstractButton*> buttons = box->buttons();
            // Sorted by place on the screen, so the last check proves that the buttons stand in
            // the order given, whatever order buttons() has.
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : buttons) {
                leftToRight << button->text();
                // The loop goes on after a click so that the remaining texts are still recorded.
                if (button->text() == press) {
                    button->click();
                }
            }
            // No button's text starts with <, so for these rows the loop clicked nothing and the
            // key answers the box.
            if (press.startsWith('<')) {
                QTest::keyClick(box, press == "<Esc>" ? Qt::Key_Escape : Qt::Key_Return);
            }
        });
        QCOMPARE(rt.choiceBox("已保存", "标题", {"打开文件夹", "确定"}), expected);
        QCOMPARE(leftToRight, QStringList({"打开文件夹", "确定"}));
    }

    void handleThatIsNoWindowGivesNoScreenshot() {
        RunTime rt(nullptr, "/opt");
        // Neither 0 nor a made-up handle may fail hard: a screenshot comes back empty and a
        // message is answered with 0.
        QVERIFY(rt.screenshot(0).isEmpty());
        QVERIFY(rt.screenshot(WindowHandle(0x1234)).isEmpty());
        QCOMPARE(rt.sendMessage(WindowHandle(0x1234), 161, 2, 0), qintptr(0));
    }

    void errorText() {
        // The message stands between a fixed heading with a blank line after it and a closing line
        // break.
        QCOMPARE(RunTime::errorText("载入启动窗口失败"),
                 QString("运行时出错!\n\n错误信息：载入启动窗口失败\n"));
    }
};

QTEST_MAIN(RunTimeTest)
#include "RunTimeTest.moc"
