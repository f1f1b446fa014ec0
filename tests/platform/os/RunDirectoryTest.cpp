/*
 * Checks how the folder is taken from a program's path, first on given texts and then for the
 * running test itself. The result has native separators and none at its end.
 */
#include "platform/os/RunDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace pelomir;

class RunDirectoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runDirectoryOf_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        const QString s = QDir::separator();
        QTest::newRow("folder") << s + "opt" + s + "pelomir" + s + "pelomir"
                                << s + "opt" + s + "pelomir";
        QTest::newRow("forward slashes") << "/opt/pelomir/pelomir" << s + "opt" + s + "pelomir";
        // A program right under the root gives an empty text, the same as a name without a folder.
        QTest::newRow("root") << s + "pelomir" << QString();
        QTest::newRow("no folder") << "pelomir" << QString();
        QTest::newRow("Chinese folder")
            << "/home/用户/程序/pelomir" << QDir::toNativeSeparators("/home/用户/程序");
    }
    void runDirectoryOf() {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        // The qualified name is needed: inside the class the slot of the same name hides the free
        // function.
        QCOMPARE(pelomir::runDirectoryOf(program), expected);
    }

    void programRunDirectoryIsThisProgramsFolder() {
        const QString folder = programRunDirectory();
        // Qt returns this path with forward slashes, so it is converted before comparing.
        QCOMPARE(folder, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
        QVERIFY(QFileInfo(folder).isDir());
    }
};

QTEST_GUILESS_MAIN(RunDirectoryTest)
#include "RunDirectoryTest.moc"
