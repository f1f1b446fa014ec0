/*
 * Runs the message, choice and save prompts for real and answers them as a user would. Each prompt
 * call blocks until its dialog closes, so a test first arms a callback through the modal driver,
 * then makes the call. The callback runs while the dialog is open, reads what it needs into locals
 * captured by reference, and closes the dialog. Only then does the call return, and the test
 * compares the recorded values. Tests with a _data slot repeat this once for each row of their
 * table.
 */
#include "platform/ui/DesktopPrompts.h"

#include "platform/ui/QtTranslations.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace pelomir;

// The desktop's message boxes as the user meets them: the title and text given, Chinese
// buttons whatever the locale (the tests run under LANG=C), and the buttons of a choice in
// the order given, the last one the default.
class DesktopPromptsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them if it fails. The save dialog's
    // question is later matched by Chinese texts that the test itself never supplies, so the
    // translations have to be in place first.
    void initTestCase() { QVERIFY(installQtTranslations()); }

    void messageShowsItsTitleAndText() {
        DesktopPrompts prompts;
        test::SeenMessage seen;
        // Armed before message(), which does not return while the box is open.
        test::acceptNextMessage(&seen);
        prompts.message("保存了", MessageKind::Failure, "Zelvor提示：保存失败");
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QString("保存了"));
        QCOMPARE(seen.title, QString("Zelvor提示：保存失败"));
    }

    // A failure has 确定, and the details button once a report is set up; a refusal has 确定
    // alone. Return and Esc close the box, never by copying.
    void messageButtons_data() {
        QTest::addColumn<bool>("refusal");
        QTest::addColumn<bool>("report");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        // In sorted order, 复 (U+590D) before 确 (U+786E), because the test sorts the texts it finds
        // before comparing.
        const QStringList both{"复制详细信息", "确定"};
        QTest::newRow("failure, Return") << false << false << "<Return>" << QStringList{"确定"};
        QTest::newRow("failure, Esc") << false << false << "<Esc>" << QStringList{"确定"};
        QTest::newRow("failure with report, Return") << false << true << "<Return>" << both;
        QTest::newRow("failure with report, Esc") << false << true << "<Esc>" << both;
        // The report is set up here too, so the missing details button comes from the message kind
        // alone.
        QTest::newRow("refusal with report") << true << true << "<Esc>" << QStringList{"确定"};
    }
    void messageButtons() {
        QFETCH(bool, refusal);
        QFETCH(bool, report);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        DesktopPrompts prompts;
        int reports = 0;
        if (report) {
            // The count must still be 0 at the end: a key that pressed the details button by
            // mistake would raise it.
            prompts.setReport("复制详细信息", [&](const QString&, const QString&) {
                ++reports;
                return QString("报告");
            });
        }
        QStringList shown;
        bool closed = false;
        test::whenModalShows([&](QWidget* modal) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                shown << b->text();
            }
            // findChildren follows the object tree, not the layout, so sorting makes the
            // comparison independent of how the box is built.
            shown.sort();
            QTest::keyClick(modal, press == "<Esc>" ? Qt::Key_Escape : Qt::Key_Return);
            // Read inside the callback, while the pointer to the box is still good.
            closed = !modal->isVisible();
        });
        prompts.message("写入失败", refusal ? MessageKind::Refusal : MessageKind::Failure, "标题");
        QCOMPARE(shown, buttons);
        QVERIFY(closed);
        QCOMPARE(reports, 0);
    }

    // The details button copies the report made from the box's own title and text, and the
    // box stays open until 确定.
    void detailsButtonCopiesAndStays() {
        DesktopPrompts prompts;
        prompts.setReport("复制详细信息", [](const QString& title, const QString& text) -> QString {
            // Title and text are joined in a fixed order, so swapped arguments would show.
            // message() takes the text first, yet the copy must read 保存失败|无法保存|日志.
            return title + "|" + text + "|日志";
        });
        // A known earlier content, so the final comparison can pass only if the button really
        // replaced it.
        QApplication::clipboard()->setText("以前的");
        bool openAfterCopy = false;
        QString copied;
        test::whenModalShows([&](QWidget* modal) {
            auto* copy = modal->findChild<QAbstractButton*>("copyDetails");
            QVERIFY(copy);
            QTest::mouseClick(copy, Qt::LeftButton);
            // Lets pending events run, so that a close queued by the click would have happened
            // before visibility is read.
            QTest::qWait(20);
            openAfterCopy = modal->isVisible();
            copied = QApplication::clipboard()->text();
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                // Pressing 确定 ends the modal loop and lets message() return.
                if (b->text() == "确定") {
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        prompts.message("无法保存", MessageKind::Failure, "保存失败");
        QVERIFY(openAfterCopy);
        QCOMPARE(copied, QString("保存失败|无法保存|日志"));
    }

    // A box wider than the small window it belongs to stands centred over it, a narrow one
    // too; both fully on the screen.
    void messageIsCentredOnItsWindow_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("wide") << QString("无法保存为目标文件：/home/用户/图片/"
                                         "一个很长很长的文件夹名字/又一个很长的文件夹/"
                                         "Kwent20270103.jpg\n\n%1")
                                     .arg(QString("磁盘已满，请删掉一些文件后再试。").repeated(8));
        // One character, below the length of 10 above which the test also demands a box wider than
        // the window.
        QTest::newRow("narrow") << QString("好");
    }
    void messageIsCentredOnItsWindow() {
        QFETCH(QString, text);
        QWidget window;
        window.setFixedSize(369, 253);
        window.move(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopPrompts prompts(&window);
        // A default QRect is invalid, so the later isValid() check fails if no box ever appeared.
        QRect box;
        test::whenModalShows([&](QWidget* modal) {
            QTest::qWait(50); // as it is seen, once laid out
            box = modal->frameGeometry();
            modal->close();
        });
        prompts.message(text, MessageKind::Failure, "标题");
        QVERIFY(box.isValid());
        if (text.size() > 10) {
            QVERIFY2(box.width() > window.width(), qPrintable(QString::number(box.width())));
        }
        // Centres are whole pixels, so odd and even sizes can differ by rounding; hence the
        // tolerance of 2 in each direction.
        const QPoint offset = box.center() - window.frameGeometry().center();
        QVERIFY2(std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2,
                 qPrintable(QString("%1, %2").arg(offset.x()).arg(offset.y())));
        QVERIFY(window.screen()->availableGeometry().contains(box));
    }

    void choiceAnswersWithTheButtonPressed_data() {
        QTest::addColumn<QString>("press"); // a button's text, or a key
        // Index into the list given to choice(): 0 for 打开文件夹, 1 for 确定.
        QTest::addColumn<int>("expected");
        QTest::newRow("first button") << "打开文件夹" << 0;
        QTest::newRow("last button") << "确定" << 1;
        QTest::newRow("Return takes the last") << "<Return>" << 1;
        QTest::newRow("Esc takes the last") << "<Esc>" << 1;
    }
    void choiceAnswersWithTheButtonPressed() {
        QFETCH(QString, press);
        QFETCH(int, expected);
        DesktopPrompts prompts;
        QStringList leftToRight;
        QString title;
        test::whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Closing any other kind of dialog lets choice() return; leftToRight then stays empty
            // and its comparison fails.
            if (!box) {
                modal->close();
                return;
            }
            title = box->windowTitle();
            QList<QAbstractButton*> buttons = box->buttons();
            // Sorted by position on the screen, since buttons() need not follow the visible order.
            // Global coordinates stay comparable whatever the buttons' parents are.
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : buttons) {
                leftToRight << button->text();
                // In the key rows no button text equals "<Return>" or "<Esc>", so the loop only
                // records. In the others it goes on after the click, so both texts are still
                // collected.
                if (button->text() == press) {
                    button->click();
                }
            }
            if (press.startsWith('<')) {
                // To the box's focused button, where the key goes (its own loop is running).
                QWidget* focused = QApplication::focusWidget();
                if (!focused || focused->window() != box) {
                    // The box is closed before failing, because QFAIL leaves only this callback
                    // and choice() would otherwise keep waiting.
                    box->close();
                    QFAIL("the message box does not have the keys");
                }
                QTest::keyClick(focused, press == "<Esc>" ? Qt::Key_Escape : Qt::Key_Return);
            }
        });
        QCOMPARE(prompts.choice("已保存", "标题", {"打开文件夹", "确定"}), expected);
        QCOMPARE(leftToRight, QStringList({"打开文件夹", "确定"}));
        QCOMPARE(title, QString("标题"));
    }

    // The save dialog as the export opens it, PNG first: the ending typed wins over the type
    // chosen, a name without one gets the type's, and a file already there under that name is
    // asked about before it is replaced.
    void saveDialogKeepsTheTypedEnding_data() {
        QTest::addColumn<QString>("typed");
        // Index into the request's nameFilters: 0 is PNG, 1 is JPEG.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("press"); // in the question about replacing, if one comes
        QTest::addColumn<QString>("expected");
        QTest::newRow("jpg typed, PNG chosen") << "export1.jpg" << 0 << ""
                                               << ""
                                               << "export1.jpg";
        QTest::newRow("png typed, JPEG chosen") << "export1.png" << 1 << ""
                                                << ""
                                                << "export1.png";
        // The chosen type beats the request's defaultSuffix: "export1" with filter 1 becomes
        // export1.jpg although the suffix given is "png".
        QTest::newRow("no ending, JPEG chosen") << "export1" << 1 << ""
                                                << ""
                                                << "export1.jpg";
        // The typed name "export1" does not exist itself; the question must come from the
        // completed name, export1.png.
        QTest::newRow("no ending, there, replaced") << "export1" << 0 << "export1.png"
                                                    << "是(&Y)"
                                                    << "export1.png";
        // Answering No brings the file dialog back; the test then rejects it, so no name is
        // chosen.
        QTest::newRow("no ending, there, kept") << "export1" << 0 << "export1.png"
                                                << "否(&N)"
                                                << "";
    }
    void saveDialogKeepsTheTypedEnding() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, existing);
        QFETCH(QString, press);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // An empty file is enough, as only its presence matters. It goes away with the temporary
        // directory.
        if (!existing.isEmpty()) {
            QFile file(dir.filePath(existing));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        FileRequest request;
        request.title = "导出高清头像";
        request.directory = dir.path();
        request.nameFilters = {"PNG 图片 (*.png)", "JPEG 图片 (*.jpg *.jpeg)"};
        request.selectedFilter = filter;
        request.mustExist = false;
        request.defaultSuffix = "png";
        int dialogs = 0;
        test::SeenMessage question;
        // A std::function rather than auto, because the callback names itself to be armed again
        // for the next dialog.
        std::function<void(QWidget*)> answer = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                return;
            }
            if (++dialogs > 1) { // opened again after a No
                dialog->reject();
                return;
            }
            // With a suffix set, Qt's dialog would append it to "export1" itself, whatever type
            // was chosen.
            QVERIFY(dialog->defaultSuffix().isEmpty());
            // Both are armed before Return is pressed, since that key can bring up the question
            // and, after a No, the file dialog again.
            test::acceptNextMessage(&question, press);
            test::whenModalShows(answer);
            // Object name of the name field in Qt's own widget dialog; a native dialog has no such
            // child.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        test::whenModalShows(answer);
        DesktopPrompts prompts;
        const std::optional<QString> chosen = prompts.saveFile(request);
        // A cancelled dialog gives no value, which value_or turns into the empty string that the
        // "kept" row expects.
        QCOMPARE(chosen.value_or(QString()),
                 expected.isEmpty() ? QString()
                                    : QFileInfo(dir.filePath(expected)).absoluteFilePath());
        // The question has to appear in exactly the rows that name a button to press, so an
        // unneeded question fails as well.
        QCOMPARE(question.shown, !press.isEmpty());
        if (question.shown) {
            QCOMPARE(question.text, existing + " 已存在。\n您想要替换它吗？");
            QCOMPARE(question.title, QString("导出高清头像"));
        }
    }
};

QTEST_MAIN(DesktopPromptsTest)
#include "DesktopPromptsTest.moc"
