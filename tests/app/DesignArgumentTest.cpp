/*
 * Writes a design into a temporary folder, runs the program on it inside the test process, and
 * compares the avatar bytes and framing that arrive with those written.
 */
#include "app/Program.h"
#include "app/WindowAssembly.h"
#include "features/DesignFile.h"
#include "features/DesignHandler.h"
#include "support/TestPictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pelomir;

// `pelomir FILE.pelomir`, as the file manager starts the program: the window opens with the
// design, given by a path relative to where the program was started.
class DesignArgumentTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithTheDesign() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        DesignContent content;
        content.avatar = holdPicture(test::fixtureBytes("alpha.png")).picture;
        content.framing = {true, 2, {0.5, 0.5}};
        QFile file(dir.filePath("given.pelomir"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(DesignFile::write(content, {150, 150}));
        file.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        // argv takes writable chars, so the arguments sit in arrays that outlast the run.
        QByteArray program("pelomir");
        QByteArray design("given.pelomir");
        char* argv[] = {program.data(), design.data(), nullptr};
        int argc = 2;
        DesignContent opened;
        bool heard = false;
        const int code = runProgram(argc, argv, [&](WindowAssembly& main) {
            QObject::connect(&main.design(), &DesignHandler::opened, [&] {
                heard = true;
                opened = DesignContent::of(main.document());
                QTimer::singleShot(100, [] { QApplication::exit(0); }); // its worker ends first
            });
            // If the design never opens, the run ends with 1 after ten seconds and the test fails
            // instead of hanging.
            QTimer::singleShot(10000, [] { QApplication::exit(1); });
        });
        // Restored before the checks, since a failing one returns at once and would leave the
        // process in the temporary folder.
        QDir::setCurrent(before);
        QCOMPARE(code, 0);
        QVERIFY(heard);
        QVERIFY(opened.avatar);
        QCOMPARE(opened.avatar->fileBytes(), test::fixtureBytes("alpha.png"));
        QCOMPARE(opened.framing, content.framing);
    }
};

// Makes no application object here, as Qt allows only one at a time and runProgram needs its own.
QTEST_APPLESS_MAIN(DesignArgumentTest)
#include "DesignArgumentTest.moc"
