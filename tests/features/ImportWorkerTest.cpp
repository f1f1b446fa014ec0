#include "GestureScene.h"
#include "features/HeldPicture.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "support/EventCounter.h"
#include "support/HeldHook.h"
#include "support/ImportWait.h"
#include "support/ScriptedPrompts.h"
#include "support/TestPictures.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>

using namespace pelomir;
using test::GestureScene;

namespace {

// Big enough that its decode takes a good part of a second on any machine.
constexpr QSize kLarge{8000, 6000};
// How long its decode may take to end: sanitized, on a busy two-core machine, well over a minute.
constexpr int kDecodeEndsMs = 240'000;

enum class Attempt { ImportButton, OpenShortcut, Paste, Drop, SaveButton, SaveShortcut, Nudge };

struct Fixture : GestureScene {
    bool ready = start(true);
    ImportHandler& importer() const { return editor().importer(); }
    void click(const QString& button) const {
        pointer().click(widget(button)->geometry().center());
    }
    int savedFiles() const { return QDir(dir.path()).entryList({"Kwent*.jpg"}).size(); }
};

} // namespace

class ImportWorkerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_large;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_large = m_dir.filePath("large.png");
        QFile file(m_large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(test::makeLargePng(kLarge)) > 0);
    }
    void cleanup() {
        // A worker left decoding by a test ends before the next one, or the program.
        QTRY_COMPARE_WITH_TIMEOUT(ImportHandler::workersRunning(), 0, kDecodeEndsMs);
    }

    // The event loop runs, and the window paints with the busy cursor, while a picture decodes;
    // the picture then shows and becomes one step to take back.
    void windowAnswersWhileImporting() {
        Fixture f;
        QVERIFY(f.ready);
        const PictureRef before = f.picture(Layer::Avatar);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        test::EventCounter paints(QEvent::Paint);
        f.avatar->installEventFilter(&paints);
        QSignalSpy ended(&f.importer(), &ImportHandler::finished);
        f.prompts.chooseFile(m_large);
        f.click(names::ImportButton);
        QVERIFY(f.importer().busy());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        f.avatar->update();
        QTest::qWait(30);
        QVERIFY(f.importer().busy()); // the decode is still under way
        QVERIFY(ticks > 0);
        QVERIFY(paints.count > 0);
        QVERIFY(ended.wait(kDecodeEndsMs));
        QVERIFY(ended.at(0).at(0).toBool());
        QCOMPARE(f.picture(Layer::Avatar)->sourceSize(), kLarge);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(f.prompts.messages().empty());
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.picture(Layer::Avatar), before);
    }

    // Esc during a decode that has not ended: the import ends at once, saying so, with the
    // pictures as they were; an import started then is the one shown, and the first one's
    // picture, when it comes, is dropped.
    void escCancelsAnImport() {
        Fixture f;
        QVERIFY(f.ready);
        const PictureRef before = f.picture(Layer::Avatar);
        const QString green = f.dir.filePath("green.png");
        QVERIFY(test::filled({20, 20}, Qt::green).save(green));
        test::HeldHook decode(std::chrono::seconds(10));
        setDecodeHookForTesting([&] { decode.holdFirst(); });
        const auto unhook =
            decode.releaseOnExit([] { return ImportHandler::workersRunning() > 0; }, kDecodeEndsMs,
                                 [] { setDecodeHookForTesting({}); });
        QSignalSpy ended(&f.importer(), &ImportHandler::finished);
        f.prompts.chooseFile(m_large);
        f.click(names::ImportButton);
        QTRY_VERIFY(decode.holding());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f.importer().busy());
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        QCOMPARE(f.hint->text(), messages::ImportCancelled);
        QCOMPARE(f.picture(Layer::Avatar), before);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(f.prompts.messages().empty());
        QVERIFY(!f.editor().history().undo());

        f.prompts.chooseFile(green);
        f.click(names::ImportButton);
        QVERIFY(test::waitForImport(f.importer()));
        QVERIFY(decode.holding()); // the first decode has not ended
        QCOMPARE(f.picture(Layer::Avatar)->sourceSize(), QSize(20, 20));
        const PictureRef shown = f.picture(Layer::Avatar);
        decode.release();
        QTRY_COMPARE_WITH_TIMEOUT(ImportHandler::workersRunning(), 0, kDecodeEndsMs);
        QTest::qWait(20); // a late result, had it been sent, is delivered by now
        QCOMPARE(f.picture(Layer::Avatar), shown);
        QVERIFY(f.prompts.messages().empty());
    }

    // While a picture decodes, the number box takes typing, the focus kept or got by a click;
    // what is typed there is all there when the import ends.
    void typingGoesOnWhileImporting_data() {
        QTest::addColumn<bool>("clickedInto");
        QTest::newRow("focus kept (Ctrl+O)") << false;
        QTest::newRow("clicked into the box from the pictures (导入)") << true;
    }
    void typingGoesOnWhileImporting() {
        QFETCH(bool, clickedInto);
        Fixture f;
        QVERIFY(f.ready);
        test::HeldHook decode(std::chrono::seconds(10));
        setDecodeHookForTesting([&] { decode.hold(); });
        const auto unhook =
            decode.releaseOnExit([] { return ImportHandler::workersRunning() > 0; }, kDecodeEndsMs,
                                 [] { setDecodeHookForTesting({}); });
        f.prompts.chooseFile(m_large);
        if (clickedInto) {
            f.focusPictures();
            QVERIFY(!f.number->hasFocus());
            f.click(names::ImportButton);
            QTRY_VERIFY(decode.holding());
            f.click(names::NumberBox);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
            QTRY_VERIFY(decode.holding());
        }
        QVERIFY(f.importer().busy());
        QCOMPARE(QApplication::focusWidget(), f.number);
        QTest::keyClicks(QApplication::focusWidget(), "100");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), "01");
        QCOMPARE(f.number->text(), QString("1001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier); // held
        QCOMPARE(f.number->text(), QString("1001"));
        decode.release();
        QVERIFY(test::waitForImport(f.importer(), kDecodeEndsMs));
        QCOMPARE(f.number->text(), QString("1001"));
    }

    // While a picture decodes, nothing else reaches the pictures: no second import, no
    // paste or drop, no save of a half state, no move of the icon.
    void inputHeldBackWhileImporting_data() {
        QTest::addColumn<Attempt>("attempt");
        QTest::newRow("导入 again") << Attempt::ImportButton;
        QTest::newRow("Ctrl+O") << Attempt::OpenShortcut;
        QTest::newRow("Ctrl+V") << Attempt::Paste;
        QTest::newRow("drop") << Attempt::Drop;
        QTest::newRow("保存") << Attempt::SaveButton;
        QTest::newRow("Ctrl+S") << Attempt::SaveShortcut;
        QTest::newRow("arrow key") << Attempt::Nudge;
    }
    void inputHeldBackWhileImporting() {
        QFETCH(Attempt, attempt);
        Fixture f;
        QVERIFY(f.ready);
        const PictureRef before = f.picture(Layer::Avatar);
        const PictureRef icon = f.picture(Layer::Icon);
        const QPoint iconAt = f.icon->pos();
        const QString green = f.dir.filePath("green.png");
        QVERIFY(test::filled({20, 20}, Qt::green).save(green));
        QMimeData offer;
        offer.setUrls({QUrl::fromLocalFile(green)});
        f.focusPictures();
        f.prompts.chooseFile(m_large);
        f.click(names::ImportButton);
        QVERIFY(f.importer().busy());
        f.prompts.chooseFile(green);
        switch (attempt) {
        case Attempt::ImportButton:
            f.click(names::IconImportButton);
            break;
        case Attempt::OpenShortcut:
            QTest::keyClick(f.window()->windowHandle(), Qt::Key_O, Qt::ControlModifier);
            break;
        case Attempt::Paste: {
            auto* pasted = new QMimeData;
            pasted->setUrls(offer.urls());
            f.setClipboard(pasted);
            QTest::keyClick(f.window()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case Attempt::Drop:
            QVERIFY(!test::dropOn(f.icon, {5, 5}, offer));
            break;
        case Attempt::SaveButton:
            f.click(names::SaveButton);
            break;
        case Attempt::SaveShortcut:
            QTest::keyClick(f.window()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
            break;
        case Attempt::Nudge:
            QTest::keyClick(f.window()->windowHandle(), Qt::Key_Left);
            break;
        }
        QCOMPARE(f.hint->text(), messages::ImportUnderWay);  // held back, with a word
        QVERIFY(!f.importer().loadFile(Layer::Icon, green)); // nor from the code
        QVERIFY(f.importer().busy()); // all the above came while the decode ran
        QVERIFY(test::waitForImport(f.importer(), kDecodeEndsMs));
        QTest::qWait(50);
        QCOMPARE(f.prompts.fileRequests().size(), size_t(1));
        QVERIFY(f.prompts.messages().empty());
        QCOMPARE(f.savedFiles(), 0);
        QCOMPARE(f.picture(Layer::Avatar)->sourceSize(), kLarge);
        QCOMPARE(f.picture(Layer::Icon), icon);
        QCOMPARE(f.icon->pos(), iconAt);
        QCOMPARE(f.document().iconPos(), iconAt - f.avatar->pos());
        f.key(Qt::Key_Z, Qt::ControlModifier); // one step, the import
        QCOMPARE(f.picture(Layer::Avatar), before);
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.hint->text(), messages::NothingToUndo);
    }

    // 关闭 and the window's close end the program at once; the decode is left to end on its
    // own and its picture is dropped.
    void closingDuringAnImportEndsAtOnce_data() {
        QTest::addColumn<bool>("closeButton"); // false: the window's close (system menu, Alt+F4)
        QTest::newRow("关闭") << true;
        QTest::newRow("window closed") << false;
    }
    void closingDuringAnImportEndsAtOnce() {
        QFETCH(bool, closeButton);
        Fixture f;
        QVERIFY(f.ready);
        f.prompts.chooseFile(m_large);
        f.click(names::ImportButton);
        QVERIFY(f.importer().busy());
        QElapsedTimer clock;
        QTimer::singleShot(0, f.window(), [&] {
            clock.start();
            if (closeButton) {
                f.click(names::CloseButton);
            } else {
                f.window()->close();
            }
        });
        QTimer watchdog; // the program hangs
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10'000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!f.window()->isVisible());
        QVERIFY(ImportHandler::workersRunning() > 0); // not waited for
        f.main.reset();                               // what follows the event loop in the program
        QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()));
    }

    // The whole program: its process ends, and ends well, while the decode still runs.
    void programEndsWhileADecodeRuns() {
        QProcess program;
        program.start(PELOMIR_CLOSE_WHILE_IMPORTING, {m_large});
        QVERIFY(program.waitForFinished(30000));
        QElapsedTimer now;
        now.start();
        const qint64 ended = now.msecsSinceReference();
        const QList<QByteArray> said = program.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(said.size(), 3);
        QCOMPARE(said[0], "closing");
        QCOMPARE(said[2], "1"); // the decode ran as 关闭 was clicked
        const qint64 waited = ended - said[1].toLongLong();
        QVERIFY2(waited < 2000, QByteArray::number(waited));
    }

    // 关闭 while a decode, an import's or a download's, never ends: the process ends anyway,
    // and ends well.
    void programEndsWhileADecodeNeverEnds_data() {
        QTest::addColumn<bool>("download");
        QTest::newRow("import") << false;
        QTest::newRow("download") << true;
    }
    void programEndsWhileADecodeNeverEnds() {
        QFETCH(bool, download);
        QProcess program;
        program.start(PELOMIR_CLOSE_WHILE_IMPORTING,
                      {"--stuck", download ? QStringLiteral("download") : m_large});
        QVERIFY(program.waitForFinished(20000));
        const QList<QByteArray> said = program.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(said.size(), 3);
        QCOMPARE(said[0], "closing");
        QVERIFY(said[2].toInt() >= 1); // the decode was under way as 关闭 was clicked
    }

    // 关闭 while a save is written: the program ends once the picture is in place, not before.
    void programEndsOnceTheSaveIsWritten() {
        QTemporaryDir folder;
        QProcess program;
        program.start(PELOMIR_CLOSE_WHILE_IMPORTING, {"--save", folder.path()});
        QVERIFY(program.waitForFinished(20000));
        const QList<QByteArray> said = program.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(said.size(), 3);
        QVERIFY(said[2].toInt() >= 1); // the save was under way as 关闭 was clicked
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith("Kwent") && left.first().endsWith(".jpg"));
    }
};

QTEST_MAIN(ImportWorkerTest)
#include "ImportWorkerTest.moc"
