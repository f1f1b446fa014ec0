/*
 * Checks words placed over the avatar by working the real window with keys, pointer events and an
 * input method, then reading the document, the selection and the undo history. A test hands
 * test::whenModalShows a handler first and only then sends the key or double-click that opens the
 * editor; the handler works the dialog and closes it, and the checks on the document follow.
 * Handlers that fill local variables capture them by reference, so the dialog has to be finished
 * before the test function returns. Other tests check the order of fonts, the cut of long text and
 * that a preview equals the rendered avatar.
 */
#include "WindowScene.h"
#include "app/TextDialog.h"
#include "app/TextFonts.h"
#include "app/TextPreview.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "app/WordsEdit.h"
#include "features/AvatarRenderer.h"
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
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

using namespace pelomir;

namespace {

// Tab pressed where the keys go until the widget has them; false when it never does.
bool tabTo(QWidget* widget) {
    // Focus is tested before each press, so a widget that already has the keys gets no Tab. The
    // limit of 40 ends the loop when the Tab order never reaches the widget.
    for (int i = 0; i < 40 && QApplication::focusWidget() != widget; ++i) {
        test::pressKey(Qt::Key_Tab);
    }
    return QApplication::focusWidget() == widget;
}

// The next colour dialog (over the words' editor) chooses that colour.
void whenColourDialogShows(QColor colour) {
    // Polls, because the colour dialog appears only after this function has returned. Call it
    // before the key that opens the dialog.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, colour] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            // deleteLater leaves the timer alive until this lambda has returned; deleting it here
            // would destroy the lambda while it runs. Stopping it before the dialog is accepted
            // keeps a further tick from acting on another colour dialog.
            timer->deleteLater();
            timer->stop();
            dialog->setCurrentColor(colour);
            dialog->accept();
        }
    });
    timer->start(10);
}

} // namespace

// Words over the avatar, through the real window and the words' own editor.
class WordsTest : public QObject, test::WindowScene {
    Q_OBJECT
private Q_SLOTS:
    // When this check fails, Qt Test skips the test function, so no test runs on a null m_main or
    // an unexposed window.
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

private:
    // A point on a letter: the first covered one along the middle row of the sticker.
    QPointF inkOf(const Sticker& words) const {
        // Asks for index 0, so it works only for words that are the document's first sticker and
        // have nothing above them at that point.
        const QRectF frame = doc().stickerFrame(words);
        for (qreal x = frame.left(); x < frame.right(); x += 0.5) {
            if (doc().stickerAt({x, frame.center().y()}, 64) == 0) {
                // Half a unit past the hit, because inWindow rounds to whole pixels: a hit at 40.0
                // gives 40.5 and one at 40.5 gives 41.0, and both are clicked at 41.
                return QPointF(x + 0.5, frame.center().y());
            }
        }
        // A null point means that no letter was met on the middle row; callers check isNull before
        // they click.
        return QPointF();
    }

private Q_SLOTS:

    // Ctrl+T opens the words' editor; its words come as a sticker in the middle, selected,
    // one step; a click on them selects them, a double-click edits them, the keys turn them;
    // cancelled, nothing comes.
    void ctrlTAddsWords() {
        QVERIFY(test::focusForKeys(c().number));
        // Set before Ctrl+T is pressed, since the dialog takes over as soon as it opens. The
        // sticker count is checked right after the key with no waiting, so the key press must not
        // return before the dialog has closed.
        test::whenModalShows([](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->textBox()->toPlainText(), messages::TextDefault);
            dialog->sizeBox()->setValue(30);
            dialog->swatch(1)->click(); // gold, edged in dark red
            QVERIFY(dialog->outlineBox()->isChecked());
            dialog->accept();
        });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(1));
        const Sticker& words = doc().stickers().front();
        // A sticker made of words holds text and no picture.
        QVERIFY(words.text && !words.picture);
        QCOMPARE(words.text->choice().text, messages::TextDefault);
        QCOMPARE(words.text->choice().pixelSize, 30);
        QCOMPARE(stickers().selected(), 0);
        QCOMPARE(history().undoName(), messages::StepAddText);
        QVERIFY(test::focusForKeys(c().avatar)); // back from the dialog
        test::PointerDriver pointer(c().window);
        // The new words are already selected, so this click on bare avatar clears that first;
        // otherwise the click on the letter would prove nothing.
        pointer.click(inWindow(QPointF(8, 8)));
        QCOMPARE(stickers().selected(), -1);
        const QPointF inInk = inkOf(words);
        QVERIFY(!inInk.isNull());
        pointer.click(inWindow(inInk));
        QCOMPARE(stickers().selected(), 0);
        // A double-click on them opens the editor with them; its words replace them, in place.
        const QPointF centre = words.place.centre;
        // The reopened dialog must show the 30 pixels and the swatch chosen the first time, which
        // shows that they were kept with the sticker.
        test::whenModalShows([](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->textBox()->toPlainText(), messages::TextDefault);
            QCOMPARE(dialog->sizeBox()->value(), 30);
            QVERIFY(dialog->swatch(1)->isChecked());
            dialog->textBox()->setPlainText(QStringLiteral("生日快乐"));
            dialog->accept();
        });
        // Sent to the native window rather than to a widget, so Qt itself finds the widget under
        // the point. The point was measured on the old words, which are still in place at this
        // moment.
        QTest::mouseDClick(c().window->windowHandle(), Qt::LeftButton, {}, inWindow(inInk));
        // Fetched anew through doc() rather than through the reference words, which was taken
        // before the edit.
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
        // Three steps exist: add, edit and turn. Two undos take back the turn and the edit, the
        // third the addition. Had the cancelled dialog left a step, the default words would not be
        // back after two.
        QVERIFY(history().undo() && history().undo());
        QCOMPARE(doc().stickers().front().text->choice().text, messages::TextDefault);
        QVERIFY(history().undo());
        QVERIFY(doc().stickers().empty());
    }

    // The editor offers the fonts with Chinese first, and starts with the first preferred one
    // installed, whatever the case of its name; without one, with the first offered.
    void fontsOfferChineseFirst_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("chosen");
        // The order of preference wins over the order of the list: WenQuanYi comes earlier among
        // the families, but Noto is preferred first.
        QTest::newRow("both") << QStringList{"AR PL UMing CN", "WenQuanYi Micro Hei",
                                             "Noto Sans CJK SC", "DejaVu Sans"}
                              << "Noto Sans CJK SC";
        // The name comes back as the list of families spells it, in lower case here, not as the
        // preference spells it.
        QTest::newRow("the second")
            << QStringList{"AR PL UMing CN", "wenquanyi micro hei"} << "wenquanyi micro hei";
        QTest::newRow("neither") << QStringList{"AR PL UMing CN", "DejaVu Sans"}
                                 << "AR PL UMing CN";
        QTest::newRow("none") << QStringList{} << QString();
    }
    void fontsOfferChineseFirst() {
        QFETCH(QStringList, families);
        QFETCH(QString, chosen);
        QCOMPARE(defaultTextFamily(families, {QStringLiteral("Noto Sans CJK SC"),
                                              QStringLiteral("WenQuanYi Micro Hei")}),
                 chosen);
        const QStringList offered = textFamilies();
        // Stays true from the first family without Chinese onwards, so a later one with Chinese
        // fails by name: Chinese, Chinese, other passes; Chinese, other, Chinese fails at the
        // third.
        bool pastChinese = false;
        for (const QString& family : offered) {
            const bool chinese =
                QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
            QVERIFY2(!(chinese && pastChinese), qPrintable(family));
            pastChinese = pastChinese || !chinese;
        }
    }

    // An input method's pre-edit text shows where it will land, in the editor and in the
    // preview, and its commit puts the words there; Shift+Enter starts a new line, Enter
    // takes the words.
    void inputMethodShowsWhereTheWordsLand() {
        QVERIFY(test::focusForKeys(c().number));
        test::whenModalShows([](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog && test::focusForKeys(dialog->textBox()));
            test::pressKey(Qt::Key_Delete); // the words start selected
            test::typeKeys(QStringLiteral("Hi!"));
            // Puts the cursor between "Hi" and "!", at position 2, so that text landing at the
            // wrong place would show.
            test::pressKey(Qt::Key_Left);
            const QImage typed = dialog->preview()->drawn(1);
            QWidget* focus = QApplication::focusWidget();
            const QString pinyin = QStringLiteral("xin'nian");
            // The Cursor attribute puts the cursor after all 8 characters of the pre-edit text;
            // its length of 1 makes it visible.
            QInputMethodEvent compose(
                pinyin, {{QInputMethodEvent::Cursor, int(pinyin.size()), 1, QVariant()}});
            QApplication::sendEvent(focus, &compose);
            // Pre-edit text lives in the block's layout and not in the document, so toPlainText
            // still gives "Hi!" while the preview has the pinyin inserted at position 2.
            const QTextLayout* line = dialog->textBox()->textCursor().block().layout();
            QCOMPARE(line->preeditAreaText(), pinyin);
            QCOMPARE(line->preeditAreaPosition(), 2);
            QCOMPARE(dialog->textBox()->toPlainText(), QStringLiteral("Hi!"));
            QCOMPARE(dialog->preview()->choice().text, QStringLiteral("Hixin'nian!"));
            QVERIFY(dialog->preview()->drawn(1) != typed);
            // An event with a commit string and no pre-edit text ends the composition: the pinyin
            // goes and the committed words take its place.
            QInputMethodEvent commit;
            commit.setCommitString(messages::TextDefault);
            QApplication::sendEvent(focus, &commit);
            QCOMPARE(dialog->textBox()->textCursor().block().layout()->preeditAreaText(),
                     QString());
            QCOMPARE(dialog->textBox()->toPlainText(), QStringLiteral("Hi新年快乐!"));
            QCOMPARE(dialog->preview()->choice().text, QStringLiteral("Hi新年快乐!"));
            test::keepShot(dialog->grab().toImage(), "words-dialog-typed");
            // The commit leaves the cursor before "!", so End is needed for the new line to come
            // after it.
            test::pressKey(Qt::Key_End);
            test::pressKey(Qt::Key_Return, Qt::ShiftModifier);
            test::typeKeys(QStringLiteral("2027"));
            test::pressKey(Qt::Key_Return);
        });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(1));
        QCOMPARE(doc().stickers().front().text->choice().text, QStringLiteral("Hi新年快乐!\n2027"));
    }

    // Pasted words past 100 characters are cut there, never inside a character, and a note
    // says so.
    void longWordsAreCutWithANote() {
        QVERIFY(test::focusForKeys(c().number));
        const QString smile = QString::fromUtf16(u"\U0001F600");
        // Each smile takes two UTF-16 units, and the leading "a" makes the limit of 100 fall
        // inside one. "a" and 49 smiles are 99 units; a 50th would need 101, so the text stops at
        // 99 rather than keep half a pair.
        QGuiApplication::clipboard()->setText(QStringLiteral("a") + smile.repeated(150));
        test::whenModalShows([&](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog && test::focusForKeys(dialog->textBox()));
            test::pressKey(Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(dialog->textBox()->toPlainText(), QStringLiteral("a") + smile.repeated(49));
            const QString note = messages::textCutShort(WordsEdit::kMostCharacters);
            bool noted = false;
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                // Only a visible label counts, so a note that is present but hidden does not pass.
                noted = noted || (label->isVisible() && label->text() == note);
            }
            QVERIFY(noted);
            dialog->reject();
        });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QVERIFY(doc().stickers().empty());
    }

    // Every choice made with the keys where they go: the font, the size, 加粗, a swatch and
    // then 其他颜色…, 描边 off (its colour kept from the swatch), 阴影, 环形文字. The preview is
    // the avatar the words then make, pixel for pixel.
    void keysChooseEveryStyle() {
        QVERIFY(test::focusForKeys(c().number));
        QString family;
        QImage previewed;
        test::whenModalShows([&](QWidget* shown) {
            auto* dialog = qobject_cast<TextDialog*>(shown);
            QVERIFY(dialog && test::focusForKeys(dialog->textBox()));
            QCOMPARE(dialog->fontBox()->currentText(), defaultTextFamily(textFamilies()));
            test::typeKeys(QStringLiteral("ABC"));
            QVERIFY(tabTo(dialog->fontBox()));
            test::pressKey(Qt::Key_Down);
            // Read from the box after the key, so the test depends on no particular installed
            // font.
            family = dialog->fontBox()->currentText();
            QVERIFY(tabTo(dialog->sizeBox()));
            // Selects the old number so that the typed 40 replaces it instead of joining it.
            test::pressKey(Qt::Key_A, Qt::ControlModifier);
            test::typeKeys(QStringLiteral("40"));
            QVERIFY(tabTo(dialog->boldBox()));
            test::pressKey(Qt::Key_Space);
            QVERIFY(tabTo(dialog->swatch(1)));
            test::pressKey(Qt::Key_Space);
            QVERIFY(tabTo(dialog->otherColourButton()));
            // Started before Space is pressed, because that key opens the colour dialog.
            whenColourDialogShows(QColor(30, 200, 120));
            test::pressKey(Qt::Key_Space);
            // The swatch loses its check once the other colour is taken, which tells that the
            // colour dialog is done; the keys are then put back on its button before tabbing on.
            QTRY_VERIFY(!dialog->swatch(1)->isChecked());
            QVERIFY(test::focusForKeys(dialog->otherColourButton()));
            QVERIFY(tabTo(dialog->outlineBox()));
            // Swatch 1 had switched the outline on, so one Space switches it off.
            test::pressKey(Qt::Key_Space);
            QVERIFY(tabTo(dialog->shadowBox()));
            test::pressKey(Qt::Key_Space);
            QVERIFY(tabTo(dialog->flowButton(TextFlow::Lines)));
            test::pressKey(Qt::Key_Right);
            test::pressKey(Qt::Key_Right);
            QVERIFY(dialog->flowButton(TextFlow::Ring)->isChecked());
            previewed = dialog->preview()->drawn(1);
            test::keepShot(dialog->grab().toImage(), "words-dialog-styled");
            test::pressKey(Qt::Key_Return);
        });
        test::pressKey(Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(doc().stickers().size(), size_t(1));
        StickerText::Choice expected;
        expected.text = QStringLiteral("ABC");
        expected.family = family;
        expected.pixelSize = 40;
        expected.bold = true;
        expected.colour = QColor(30, 200, 120);
        expected.outline = false;
        expected.outlineColour = QColor(120, 20, 20);
        expected.shadow = true;
        expected.flow = TextFlow::Ring;
        QCOMPARE(doc().stickers().front().text->choice(), expected);
        // The render takes its scale from the preview's width, so both images come out the same
        // size: a preview 300 pixels wide gives 2.0. Setting the ratio to 1 afterwards changes no
        // pixels, and both are brought to one format because images of different formats do not
        // compare equal.
        QImage made =
            AvatarRenderer::render(doc(), previewed.width() / 150.0, {}, AvatarRenderer::Use::Once);
        made.setDevicePixelRatio(1);
        QCOMPARE(previewed.convertToFormat(QImage::Format_ARGB32),
                 made.convertToFormat(QImage::Format_ARGB32));
    }

    // The editor opens with every style of the words it edits; taken unchanged they make no
    // step; changed, one 修改文字 step, which undo takes back to the words exactly as they were.
    void editingKeepsEveryStyle() {
        StickerText::Choice words;
        words.text = QStringLiteral("福\n到");
        words.family = QStringLiteral("WenQuanYi Micro Hei");
        words.pixelSize = 33;
        words.colour = QColor(12, 34, 56);
        words.outline = true;
        words.outlineColour = QColor(250, 240, 10);
        words.shadow = true;
        words.bold = true;
        words.flow = TextFlow::Vertical;
        QVERIFY(editor().addText(words));
        // Measured once and used for both double-clicks. That holds because the first edit changes
        // nothing, so the letters are still there for the second.
        const QPointF inInk = inkOf(doc().stickers().front());
        QVERIFY(!inInk.isNull());
        const auto editWith = [&](std::function<void(TextDialog*)> change) {
            // Captures change by value, so the handler keeps its own copy and does not depend on
            // the parameter of editWith.
            test::whenModalShows([change](QWidget* shown) {
                auto* dialog = qobject_cast<TextDialog*>(shown);
                QVERIFY(dialog);
                change(dialog);
                dialog->accept();
            });
            QTest::mouseDClick(c().window->windowHandle(), Qt::LeftButton, {}, inWindow(inInk));
            // A fixed wait, because an unchanged edit alters nothing in the document that could be
            // waited for.
            QTest::qWait(50);
        };
        editWith([&](TextDialog* dialog) { QCOMPARE(dialog->choice(), words); });
        // The addition is still the latest step, so accepting the same words made none.
        QCOMPARE(history().undoName(), messages::StepAddText);
        editWith([](TextDialog* dialog) { dialog->flowButton(TextFlow::Ring)->click(); });
        QTRY_COMPARE(doc().stickers().front().text->choice().flow, TextFlow::Ring);
        QCOMPARE(history().undoName(), messages::StepEditText);
        QVERIFY(history().undo());
        QCOMPARE(doc().stickers().front().text->choice(), words);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WordsTest)
#include "WordsTest.moc"
