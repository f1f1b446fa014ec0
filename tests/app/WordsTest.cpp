#include "WindowScene.h"
#include "app/TextDialog.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "features/EditController.h"
#include "features/Messages.h"
#include "platform/skin/SkinEdit.h"
#include "platform/skin/SkinPicture.h"
#include "platform/skin/SkinWindow.h"
#include "support/KeyDriver.h"
#include "support/ModalDriver.h"
#include "support/PointerDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace pelomir;

namespace {} // namespace

// Words over the avatar, through the real window and the words' own editor.
class WordsTest : public QObject, test::WindowScene {
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    // Ctrl+T opens the words' editor; its words come as a sticker in the middle, selected,
    // one step; a click on them selects them, a double-click edits them, the keys turn them;
    // cancelled, nothing comes.
    void ctrlTAddsWords() {
        QVERIFY(test::focusForKeys(c().number));
        test::whenModalShows([](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->textBox()->text(), messages::TextDefault);
            dialog->sizeBox()->setValue(30);
            dialog->colourBox()->setCurrentIndex(1); // gold, edged in dark red
            QVERIFY(dialog->outlineBox()->isChecked());
            dialog->accept();
        });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(1));
        const Sticker& words = doc().stickers().front();
        QVERIFY(words.text && !words.picture);
        QCOMPARE(words.text->choice().text, messages::TextDefault);
        QCOMPARE(words.text->choice().pixelSize, 30);
        QCOMPARE(stickers().selected(), 0);
        QCOMPARE(history().undoName(), messages::StepAddText);
        QVERIFY(test::focusForKeys(c().avatar)); // back from the dialog
        test::PointerDriver pointer(c().window);
        pointer.click(inWindow(QPointF(8, 8)));
        QCOMPARE(stickers().selected(), -1);
        const QRectF frame = doc().stickerFrame(words);
        const QPointF inInk = [&] { // a point on a letter: the first covered one of the middle row
            for (qreal x = frame.left(); x < frame.right(); x += 0.5) {
                if (doc().stickerAt({x, frame.center().y()}, 64) == 0) {
                    return QPointF(x + 0.5, frame.center().y());
                }
            }
            return QPointF();
        }();
        QVERIFY(!inInk.isNull());
        pointer.click(inWindow(inInk));
        QCOMPARE(stickers().selected(), 0);
        // A double-click on them opens the editor with them; its words replace them, in place.
        const QPointF centre = words.place.centre;
        test::whenModalShows([](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->textBox()->text(), messages::TextDefault);
            QCOMPARE(dialog->sizeBox()->value(), 30);
            QCOMPARE(dialog->colourBox()->currentIndex(), 1);
            dialog->textBox()->setText(QStringLiteral("生日快乐"));
            dialog->accept();
        });
        QTest::mouseDClick(c().window->windowHandle(), Qt::LeftButton, {}, inWindow(inInk));
        QTRY_COMPARE(doc().stickers().front().text->choice().text, QStringLiteral("生日快乐"));
        QCOMPARE(doc().stickers().front().place.centre, centre);
        QCOMPARE(history().undoName(), messages::StepEditText);
        QVERIFY(test::focusForKeys(c().avatar));
        test::pressKey(Qt::Key_BracketLeft);
        QCOMPARE(doc().stickers().front().place.look.angle, -15.0);
        QApplication::processEvents();
        test::keepShot(c().window->grab().toImage(), "words");
        const QImage box = c().window->grab(c().avatar->geometry()).toImage();
        test::keepShot(box.scaled(box.size() * 3), "words-box");
        test::whenModalShows([](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(1));
        QVERIFY(history().undo() && history().undo());
        QCOMPARE(doc().stickers().front().text->choice().text, messages::TextDefault);
        QVERIFY(history().undo());
        QVERIFY(doc().stickers().empty());
    }
};

QTEST_MAIN(WordsTest)
#include "WordsTest.moc"
