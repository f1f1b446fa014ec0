// A pasted file list whose file is a named pipe that nobody writes to, as file managers offer
// it (the list and its path as text): opened, it would never give a byte.
#include "GestureScene.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "support/ImportWait.h"
#include "support/TestPictures.h"

#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <sys/stat.h>

using namespace pelomir;

class PastedPipeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Into the number box, alone and listed before a picture: the window goes on, the pipe is
    // said to be no picture and the picture after it is taken; the number box keeps its text.
    void pipeNeverHoldsThePaste_data() {
        QTest::addColumn<bool>("pictureAfter");
        QTest::newRow("the pipe alone") << false;
        QTest::newRow("the pipe, then a picture") << true;
    }
    void pipeNeverHoldsThePaste() {
        QFETCH(bool, pictureAfter);
        test::GestureScene s;
        QVERIFY(s.start(true));
        const QString pipe = QDir(s.dir.path()).filePath("pipe.png");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString green = QDir(s.dir.path()).filePath("green.png");
        QVERIFY(test::filled({20, 20}, Qt::green).save(green));
        auto* data = new QMimeData;
        QList<QUrl> urls{QUrl::fromLocalFile(pipe)};
        if (pictureAfter) {
            urls.append(QUrl::fromLocalFile(green));
        }
        data->setUrls(urls);
        data->setText(pipe);
        s.setClipboard(data);
        const PictureRef before = s.picture(Layer::Avatar);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(test::waitForImport(s.editor().importer(), 10000), pictureAfter);
        QVERIFY(s.number->text().isEmpty());
        if (pictureAfter) {
            QVERIFY(s.prompts.messages().empty());
            QCOMPARE(s.picture(Layer::Avatar)->sourceSize(), QSize(20, 20));
            QCOMPARE(s.hint->text(), messages::severalFiles(false, 2, "green.png"));
        } else {
            QCOMPARE(s.prompts.lastMessage().text,
                     messages::fileNotShown(pipe, DecodedPicture::Status::NotAPicture));
            QCOMPARE(s.picture(Layer::Avatar), before);
        }
    }
};

QTEST_MAIN(PastedPipeTest)
#include "PastedPipeTest.moc"
