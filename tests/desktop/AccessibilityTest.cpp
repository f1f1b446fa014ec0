/*
 * Checks keyboard focus, accessible names and button presses on a real, active window. Most of the
 * work is data-driven: a slot ending in _data fills a table, and Qt Test runs the slot of the same
 * name once per row. Each run loads a fresh window through activeWindow(), so focus and replaced
 * button handlers don't carry over between rows. Controls are found by object name, and what
 * assistive technology would read is then asked of their accessible interfaces. The tab walk
 * follows kFocusOrder and the press test kButtons, so a control added to the window's tab order or
 * its buttons belongs in these lists too.
 */
#include "app/ControlNames.h"
#include "app/WindowAssembly.h"
#include "app/WindowDescription.h"
#include "platform/skin/SkinButton.h"
#include "platform/skin/SkinWindow.h"
#include "support/KeyDriver.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace pelomir;

// What a keyboard user and a screen reader get from the window: the focus
// order, the name and role of every control, and pressing buttons without
// a mouse. Seen through QAccessible, as assistive technology sees it.

namespace {

// Searches direct children only, so an unknown name, or a control nested inside another widget,
// gives null.
QWidget* controlNamed(WindowAssembly& main, const QString& name) {
    return main.window()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

// The interface belongs to Qt's accessibility cache; callers must not delete it.
QAccessibleInterface* accessibleOf(WindowAssembly& main, const QString& name) {
    return QAccessible::queryAccessibleInterface(controlNamed(main, name));
}

// Returns null if the window doesn't become active in time, so each test verifies the result
// before using it. Without an active window, QApplication::focusWidget() would have nothing to
// report.
std::unique_ptr<WindowAssembly> activeWindow() {
    auto main = WindowAssembly::load(mainWindowDescription());
    main->show();
    // Asked for, as an X server without a window manager gives no window the focus.
    main->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(main->window())) {
        return nullptr;
    }
    return main;
}

// The picture boxes come right after the number box, so that the arrow keys reach the icon.
const QStringList kFocusOrder = {
    names::NumberBox,        names::AvatarBox,    names::IconBox,    names::DownloadButton,
    names::IconImportButton, names::ImportButton, names::SaveButton, names::CloseButton};

// The press test casts each of these to SkinButton, so the picture boxes and the number box can't
// be listed here.
const QStringList kButtons = {names::DownloadButton, names::IconImportButton, names::ImportButton,
                              names::SaveButton, names::CloseButton};

// Return is the main key and Enter the keypad one; Qt gives them different key codes, so each
// needs its own case.
enum class Press { Space, Return, Enter, AccessibleAction };

} // namespace

// Lets Press be a test data column. It specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Press)

class AccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabWalksTheControlsAndTheScreenReaderFollows_data() {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }
    void tabWalksTheControlsAndTheScreenReaderFollows() {
        QFETCH(bool, backwards);
        auto main = activeWindow();
        QVERIFY(main);
        QCOMPARE(QApplication::focusWidget(), controlNamed(*main, names::NumberBox));

        // The walk starts on the number box, so going forwards the first stop is the avatar box
        // and the eighth is the number box again. Backwards, the reversed list starts at the close
        // button and also ends on the number box. Both directions thus cover the wrap-around.
        QStringList expected = kFocusOrder.mid(1) << kFocusOrder.first();
        if (backwards) {
            expected = kFocusOrder;
            std::reverse(expected.begin(), expected.end());
        }
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(main->window());
        QStringList visited;
        QStringList heard;
        QStringList expectedNames;
        for (const QString& name : expected) {
            // The key goes to whichever widget has the focus now, so each step continues from
            // where the last one really landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            visited << QApplication::focusWidget()->objectName();
            // What a screen reader asks the window for when the focus moves.
            QAccessibleInterface* focused = window->focusChild();
            heard << (focused ? focused->text(QAccessible::Name) : QString());
            expectedNames << accessibleOf(*main, name)->text(QAccessible::Name);
            // Stops at the first wrong step, before the whole lists are compared.
            QVERIFY(accessibleOf(*main, name)->state().focused);
        }
        QCOMPARE(visited, expected);
        QCOMPARE(heard, expectedNames);
    }

    void everyControlHasANameAndRole_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role"); // -1: any role
        // A data column accepts only its exact type, so roles are turned into int here and in the
        // rows below.
        const int button = QAccessible::Button;
        QTest::newRow("number box")
            << names::NumberBox << "QQ号码" << int(QAccessible::EditableText);
        QTest::newRow("download") << names::DownloadButton << "获取QQ头像，不清晰请本地导入"
                                  << button;
        QTest::newRow("icon import") << names::IconImportButton << "导入DIY图标" << button;
        QTest::newRow("import") << names::ImportButton << "导入" << button;
        QTest::newRow("save") << names::SaveButton << "保存高清图片" << button;
        QTest::newRow("close") << names::CloseButton << "关闭" << button;
        QTest::newRow("avatar") << names::AvatarBox << "头像" << int(QAccessible::Graphic);
        QTest::newRow("icon") << names::IconBox << "DIY图标" << int(QAccessible::Graphic);
        QTest::newRow("number label") << names::NumberLabel << "QQ号码" << -1;
        QTest::newRow("banner") << names::BannerLabel << "Zelvor·Pelo   Zelvor小站 zelvor.example"
                                << -1;
        QTest::newRow("hint") << names::HintLabel
                              << "可以用鼠标左键按住图标就可以任意调整位置拉 ＞ω＜" << -1;
    }
    void everyControlHasANameAndRole() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(int, role);
        auto main = activeWindow();
        QVERIFY(main);
        QAccessibleInterface* a = accessibleOf(*main, control);
        QVERIFY(a && a->isValid());
        QCOMPARE(a->text(QAccessible::Name), name);
        if (role >= 0) {
            QCOMPARE(int(a->role()), role);
        }
        // Reachable from the window, where a screen reader starts.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(main->window());
        QCOMPARE(window->text(QAccessible::Name), QString("Pelomir"));
        // indexOfChild() gives -1 for anything that isn't a child of the window.
        QVERIFY(window->indexOfChild(a) >= 0);
    }

    void keysAndScreenReaderPressTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Press>("press");
        const std::pair<const char*, Press> presses[] = {{"Space", Press::Space},
                                                         {"Return", Press::Return},
                                                         {"keypad Enter", Press::Enter},
                                                         {"press action", Press::AccessibleAction}};
        // Five buttons by four kinds of press give 20 rows.
        for (const QString& button : kButtons) {
            for (const auto& [label, press] : presses) {
                QTest::addRow("%s, %s", qPrintable(button), label) << button << press;
            }
        }
    }
    void keysAndScreenReaderPressTheFocusedButton() {
        QFETCH(QString, button);
        QFETCH(Press, press);
        auto main = activeWindow();
        QVERIFY(main);
        int clicks = 0;
        // Counted instead of run: the real handlers open dialogs or end the program.
        for (const QString& name : kButtons) {
            auto* b = qobject_cast<SkinButton*>(controlNamed(*main, name));
            QVERIFY(b);
            // Null receiver and slot drop every connection to this signal, so only the counter
            // added next runs.
            QObject::disconnect(b, &SkinButton::clicked, nullptr, nullptr);
            QObject::connect(b, &SkinButton::clicked, [&clicks] { ++clicks; });
        }
        QWidget* w = controlNamed(*main, button);
        // pressKey() is told the key but not the button, so the focus must be on the button first.
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasFocus());
        switch (press) {
        case Press::Space:
            test::pressKey(Qt::Key_Space);
            break;
        case Press::Return:
            test::pressKey(Qt::Key_Return);
            break;
        case Press::Enter:
            test::pressKey(Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Press::AccessibleAction: {
            QAccessibleActionInterface* actions = accessibleOf(*main, button)->actionInterface();
            QVERIFY(actions);
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            actions->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
        }
        // Polls, so the click may arrive after the key or action call has returned.
        QTRY_COMPARE(clicks, 1);
        // Exactly one: the window must not pass the key on to another control.
        QTest::qWait(150);
        QCOMPARE(clicks, 1);
        QVERIFY(main->window()->isVisible());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
