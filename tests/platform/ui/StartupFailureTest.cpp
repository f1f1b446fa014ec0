/*
 * Checks the text built for a startup error, with and without a message, and, on Linux and
 * FreeBSD, whether a display counts as available. The display test changes the process's own
 * environment: it saves and clears three variables, sets at most one, asks, and restores them
 * before judging the answer.
 */
#include "platform/ui/StartupFailure.h"

#include <QTest>

using namespace pelomir;

class StartupFailureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("with a message") << "载入启动窗口失败"
                                        << "运行时出错!\n\n错误信息：载入启动窗口失败\n";
        QTest::newRow("without") << QString() << "运行时出错!\n\n";
    }
    void errorText() {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(startup::errorText(message), text);
    }

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // A GUI needs a display named, or a platform plugin that brings its own.
    void displayAvailable_data() {
        QTest::addColumn<QByteArray>("variable"); // empty: none set
        QTest::newRow("none") << QByteArray();
        QTest::newRow("X11") << QByteArray("DISPLAY");
        QTest::newRow("Wayland") << QByteArray("WAYLAND_DISPLAY");
        QTest::newRow("platform plugin") << QByteArray("QT_QPA_PLATFORM");
    }
    void displayAvailable() {
        QFETCH(QByteArray, variable);
        const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
        QByteArray saved[3];
        // Kept beside the values because a variable set to an empty string must be restored as
        // set, not removed.
        bool set[3];
        for (int i = 0; i < 3; ++i) {
            set[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
        if (!variable.isEmpty()) {
            // The value "x" names no real display; being set is enough for the expected answer.
            qputenv(variable.constData(), "x");
        }
        const bool available = startup::displayAvailable();
        for (int i = 0; i < 3; ++i) {
            set[i] ? qputenv(names[i], saved[i]) : qunsetenv(names[i]);
        }
        // Compared only after the restore, because a failing QCOMPARE returns at once and would
        // leave the variables changed for later rows.
        QCOMPARE(available, !variable.isEmpty());
    }
#endif
};

QTEST_GUILESS_MAIN(StartupFailureTest)
#include "StartupFailureTest.moc"
