/*
 * Checks the HTML made for messages by loading it into a QTextDocument and comparing the plain
 * text a reader would see, not the markup. The table of texts runs at a width of 1000 and expects
 * each text back without its marks, then counts the nowrap spans and strips the same text with
 * withoutPathMarks. The last test allows a path half the width it needs and expects a shortened
 * line. Widths come from the application font, so both tests need the QApplication that QTEST_MAIN
 * sets up.
 */
#include "platform/ui/MessageText.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

using namespace pelomir;

// A path in a message stays on one line, whole when it fits and cut in its middle when not,
// and the marks that hold it never reach the clipboard.
class MessageTextTest : public QObject {
    Q_OBJECT

    static QString shownText(const QString& html) {
        QTextDocument document;
        document.setHtml(html);
        return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
    }

private Q_SLOTS:
    void pathsStayOnOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString path = QStringLiteral("C:\\Users\\测试 用户\\Pictures");
        QTest::newRow("a path that fits") << "已保存到：" + markedPath(path) + "下\nKwent.jpg"
                                          << "已保存到：" + path + "下\nKwent.jpg";
        QTest::newRow("no path, markup kept as text") << "a <b> & c\nd"
                                                      << "a <b> & c\nd";
        QTest::newRow("a mark never closed")
            << QString("x") + QChar(0x2068) + "y" << QStringLiteral("xy");
    }
    void pathsStayOnOneLine() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString html = messageHtml(text, QFontMetrics(QApplication::font()), 1000);
        QCOMPARE(shownText(html), shown);
        // Counts closing marks, not opening ones: a path is held together only once its mark is
        // closed, so the row "x", mark, "y" expects no span.
        QCOMPARE(html.count(QStringLiteral("white-space:nowrap")), text.count(QChar(0x2069)));
        QCOMPARE(withoutPathMarks(text).size(),
                 text.size() - text.count(QChar(0x2068)) - text.count(QChar(0x2069)));
    }

    void longPathLosesItsMiddle() {
        const QFontMetrics metrics(QApplication::font());
        const QString path = QStringLiteral("/home/测试 用户/一个很长很长的文件夹名字/再一层/"
                                            "还有一层文件夹/Kwent2027年1月3日12时0分0秒.jpg");
        // Half the path's own width, so it cannot fit whatever font the machine has.
        const int width = metrics.horizontalAdvance(path) / 2;
        const QString line = shownText(messageHtml(markedPath(path), metrics, width));
        QVERIFY2(line.contains(QChar(0x2026)), qPrintable(line));
        QVERIFY(line.startsWith(QStringLiteral("/home/")));
        QVERIFY(line.endsWith(QStringLiteral("秒.jpg")));
        QVERIFY(metrics.horizontalAdvance(line) <= width);
    }
};

QTEST_MAIN(MessageTextTest)
#include "MessageTextTest.moc"
