#include "features/PictureIntake.h"

#include "GestureScene.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "support/ImportWait.h"
#include "support/ReadCounter.h"
#include "support/ScriptedPrompts.h"

#include <QUrl>

using namespace pelomir;
using test::GestureScene;

// However a picture comes in, no more is read than the size limit, and what
// is no picture by its first bytes is refused before the rest is read.

namespace {

enum class Way { Dialog, PasteFile, DropFile, PasteData, DropData };
enum class Content {
    Endless,     // reported as 0 bytes long, never ends
    HugeText,    // 600 MB that start as text
    HugePicture, // 600 MB that start as a PNG
};

constexpr qint64 kHuge = 600LL * 1024 * 1024;
const QByteArray kPngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray kTextStart("Minutes of the meeting");

bool isFileWay(Way way) {
    return way == Way::Dialog || way == Way::PasteFile || way == Way::DropFile;
}

// A file that takes no room on the disk.
QString hugeFile(const QTemporaryDir& dir, const QByteArray& start) {
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(start);
        file.resize(kHuge);
    }
    return path;
}

// Bytes in memory of which only the start is ever written.
QByteArray hugeData(const QByteArray& start) {
    QByteArray bytes(kPngStart.size() + kMaxPictureBytes, Qt::Uninitialized);
    std::copy(start.begin(), start.end(), bytes.begin());
    return bytes;
}

struct Fixture : GestureScene {
    bool ready = start(true);

    void bringIn(Way way, QMimeData* offer, const QString& path) {
        switch (way) {
        case Way::Dialog:
            delete offer;
            prompts.chooseFile(path);
            editor().importPicture(Layer::Avatar);
            break;
        case Way::PasteFile:
        case Way::PasteData:
            focusPictures();
            setClipboard(offer);
            key(Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::DropFile:
        case Way::DropData:
            test::dropOn(avatar, {20, 20}, *offer);
            delete offer;
            break;
        }
        QTest::qWait(50); // a drop is taken once the event loop runs
        test::waitForImport(editor().importer());
    }
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Content)

class PictureIntakeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWayIsBounded_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<Content>("content");
        const QList<std::pair<const char*, Way>> ways = {{"dialog", Way::Dialog},
                                                         {"pasted file", Way::PasteFile},
                                                         {"dropped file", Way::DropFile},
                                                         {"pasted data", Way::PasteData},
                                                         {"dropped data", Way::DropData}};
        for (const auto& [name, way] : ways) {
#ifdef Q_OS_LINUX
            if (isFileWay(way)) {
                QTest::addRow("%s, endless", name) << way << Content::Endless;
            }
#endif
            QTest::addRow("%s, huge text", name) << way << Content::HugeText;
            QTest::addRow("%s, huge picture", name) << way << Content::HugePicture;
        }
    }
    void everyWayIsBounded() {
        QFETCH(Way, way);
        QFETCH(Content, content);
        Fixture f;
        QVERIFY(f.ready);
        const QByteArray start = content == Content::HugePicture ? kPngStart : kTextStart;
        QString path;
        auto* offer = new QMimeData;
        if (isFileWay(way)) {
            path = content == Content::Endless ? QStringLiteral("/proc/self/pagemap")
                                               : hugeFile(f.dir, start);
            offer->setUrls({QUrl::fromLocalFile(path)});
        } else {
            offer->setData("image/png", hugeData(start));
        }
        const PictureRef before = f.picture(Layer::Avatar);
        const qint64 readBefore = test::bytesReadSoFar();
        f.bringIn(way, offer, path);
        const qint64 read = test::bytesReadSoFar() - readBefore;

        // A huge file that is no picture is "not a picture", not "too large".
        using S = DecodedPicture::Status;
        const S status = content == Content::HugePicture ? S::TooLarge : S::NotAPicture;
        QCOMPARE(f.prompts.messages().size(), size_t(1));
        QCOMPARE(f.prompts.lastMessage().title, messages::ImportFailedTitle);
        QCOMPARE(f.prompts.lastMessage().text, isFileWay(way) ? messages::fileNotShown(path, status)
                                                              : messages::dataNotShown(status));
        QCOMPARE(f.picture(Layer::Avatar), before);
        if (readBefore >= 0) {
            QVERIFY2(read < 16 * 1024 * 1024, qPrintable(QString::number(read)));
        }
    }
};

QTEST_MAIN(PictureIntakeTest)
#include "PictureIntakeTest.moc"
