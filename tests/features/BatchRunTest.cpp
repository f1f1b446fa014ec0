/*
 * Runs whole batches against a local server: avatars are fetched by number, the design's icon and
 * sticker are laid over them, and the pictures are written to a temporary folder. The number picks
 * the server's behaviour, so 40401 and 50001 fail, 64001 has no large avatar, 42901 is first put
 * off, and those starting with 305 hang once hangFor is called. Fixture sends the traffic to the
 * server through a proxy setting, starts the run and waits for its end. Tests then compare item
 * states, folder contents, sampled pixels and the server's arrival times. Two table tests cover
 * the parsing of number lists and Retry-After values.
 */
#include "features/BatchRun.h"

#include "features/BatchNumbers.h"
#include "support/AvatarServer.h"
#include "support/EnvironmentGuard.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelomir;
using State = BatchItem::State;

namespace {

const QColor kIconColour(20, 40, 230);
const QColor kStickerColour(230, 30, 30);

// The window's box and icon, with a blue square icon in the lower right of the avatar and a
// red square sticker in its upper left.
std::unique_ptr<AvatarDocument> design() {
    auto document = std::make_unique<AvatarDocument>(QSize(150, 150), QRect(88, 88, 60, 60));
    // The grey is no number's result: written pictures must show the fetched avatar's colour in
    // its place.
    document->setPicture(Layer::Avatar, holdImage(test::filled({100, 100}, Qt::gray)));
    document->setPicture(Layer::Icon, holdImage(test::filled({60, 60}, kIconColour)));
    Sticker sticker;
    sticker.picture = holdImage(test::filled({40, 40}, kStickerColour));
    sticker.place = {QPointF(30, 30), IconLook{}};
    sticker.id = 1;
    document->setStickers({sticker});
    return document;
}

// The three differences are added up, so 3 + 4 + 2 still passes and 4 + 4 + 2 doesn't. Alpha is
// not compared.
bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= 9;
}

// Members are destroyed from the last up: the run goes first, while its folder and server still
// exist, and the environment guard goes last.
struct Fixture {
    test::EnvironmentGuard env;
    test::AvatarServer server;
    QTemporaryDir folder;
    std::unique_ptr<BatchRun> run;

    explicit Fixture(int delayMs = 0, QByteArray retryAfter = "1")
        : server(delayMs, std::move(retryAfter)) {
        // Has to happen before start(), so that no request of the run goes out past the test
        // server.
        env.proxyThrough(server.proxy());
    }
    BatchRun& start(const QStringList& numbers, BatchOptions options = {}) {
        // Folder and timeout are overwritten whatever the caller passes; the other options are
        // kept.
        options.folder = folder.path();
        options.http.totalTimeoutMs = 5000;
        // The design is a temporary that dies at the end of this statement, before start(). The
        // run must therefore take what it needs from it in its constructor.
        run = std::make_unique<BatchRun>(*design(), numbers, options);
        run->start();
        return *run;
    }
    bool waitEnd(int ms = 15000) {
        QSignalSpy ended(run.get(), &BatchRun::finished);
        // A run that has already ended won't emit finished again, so waiting for the signal would
        // use up the whole time and fail; running() is asked first.
        return !run->running() || ended.wait(ms);
    }
    const BatchItem& item(const QString& number) const {
        for (const BatchItem& i : run->items()) {
            if (i.number == number) {
                return i;
            }
        }
        // An unknown number gives an empty item, static so that the reference outlives the call.
        static const BatchItem none;
        return none;
    }
};

} // namespace

class BatchRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberLists_data();
    void numberLists();
    void retryAfter_data();
    void retryAfter();
    void eachNumberUnderTheDesign();
    void failuresNamedAndTheRestGoOn();
    void slowsDownWhenAsked();
    void pauseIsCapped();
    void neverReplacesAFile();
    void cancelLeavesOnlyWholeFiles();
};

void BatchRunTest::numberLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("invalid");
    QTest::addColumn<QStringList>("duplicates");
    QTest::newRow("lines") << "10001\r\n10002\n\n  10003  \n"
                           << QStringList{"10001", "10002", "10003"} << QStringList{}
                           << QStringList{};
    QTest::newRow("separators") << QString::fromUtf8("10001 10002,10003，10004、10005\t10006")
                                << QStringList{"10001", "10002", "10003", "10004", "10005", "10006"}
                                << QStringList{} << QStringList{};
    // Full-width digits become plain ones, and the full-width space separates like an ordinary
    // one.
    QTest::newRow("full-width digits and space")
        << QString::fromUtf8("１２３４５　６７８９０") << QStringList{"12345", "67890"}
        << QStringList{} << QStringList{};
    // The invisible character is dropped rather than taken as a separator, which would leave 1000
    // and 1.
    QTest::newRow("zero-width space inside")
        << QString::fromUtf8("1000\u200b1") << QStringList{"10001"} << QStringList{}
        << QStringList{};
    // Four digits are too few and thirteen too many. An entry with a letter inside is refused
    // whole, not cut into its digits.
    QTest::newRow("invalid entries")
        << "1234 10001 abc 1234567890123 12a45" << QStringList{"10001"}
        << QStringList{"1234", "abc", "1234567890123", "12a45"} << QStringList{};
    // 10001 comes three times, once in full-width digits, yet is listed once as a number and once
    // as a duplicate. Comparison therefore follows the conversion of digits.
    QTest::newRow("duplicates once")
        << QString::fromUtf8("10001 10002 10001 １０００１ 10002") << QStringList{"10001", "10002"}
        << QStringList{} << QStringList{"10001", "10002"};
    QTest::newRow("nothing") << " \n ," << QStringList{} << QStringList{} << QStringList{};
}

void BatchRunTest::numberLists() {
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, invalid);
    QFETCH(QStringList, duplicates);
    const NumberList list = NumberList::parse(text);
    QCOMPARE(list.numbers, numbers);
    QCOMPARE(list.invalid, invalid);
    QCOMPARE(list.duplicates, duplicates);
}

void BatchRunTest::retryAfter_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("seconds") << QByteArray(" 5 ") << qint64(5000);
    QTest::newRow("zero") << QByteArray("0") << qint64(0);
    // -1 means that the value names no usable pause, unlike 0, which allows the next try at once.
    QTest::newRow("negative") << QByteArray("-3") << qint64(-1);
    QTest::newRow("garbage") << QByteArray("soon") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("date ahead") << QByteArray("Sun, 03 Jan 2027 04:00:10 GMT") << qint64(10000);
    // A moment already over gives 0, not a negative pause.
    QTest::newRow("date past") << QByteArray("Sun, 03 Jan 2027 03:00:00 GMT") << qint64(0);
}

void BatchRunTest::retryAfter() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, ms);
    // A fixed present makes the date rows exact: ten seconds ahead is 10000 ms, whenever the test
    // runs.
    const QDateTime now(QDate(2027, 1, 3), QTime(4, 0), Qt::UTC);
    QCOMPARE(FetchThrottle::retryAfterMs(value, now), ms);
}

// Every number's own avatar at 640 pixels, the design's icon over it, at most 4 at once.
void BatchRunTest::eachNumberUnderTheDesign() {
    // The 30 ms delay keeps requests open long enough to overlap; with instant answers the lower
    // bound on mostAtOnce could fail.
    Fixture f(30);
    QStringList numbers;
    for (int i = 0; i < 10; ++i) {
        numbers << QString::number(20001 + i);
    }
    f.start(numbers);
    QVERIFY(f.waitEnd());
    QCOMPARE(f.run->count(State::Written), 10);
    QCOMPARE(test::entriesOf(f.folder.path()).size(), 10);
    QVERIFY(f.server.mostAtOnce() <= BatchOptions::kMaxJobs);
    QVERIFY(f.server.mostAtOnce() >= 2); // they overlap
    for (const QString& number : numbers) {
        const QImage written(f.folder.filePath(number + ".png"));
        QCOMPARE(written.size(), QSize(640, 640));
        // Divided by 640 / 150, these pixels are box points of about 70,14 for the bare avatar,
        // 122,122 for the icon and 23,23 for the sticker.
        QVERIFY(near(written.pixelColor(300, 60), test::AvatarServer::colourOf(number)));
        QVERIFY(near(written.pixelColor(520, 520), kIconColour));
        QVERIFY(near(written.pixelColor(100, 100), kStickerColour));
        QCOMPARE(f.item(number).path, QDir::toNativeSeparators(f.folder.filePath(number + ".png")));
        QVERIFY(!f.item(number).small);
    }
}

void BatchRunTest::failuresNamedAndTheRestGoOn() {
    Fixture f;
    BatchOptions options;
    // At 150 px, output pixels equal box points. JPEG has no transparency, so the round cut has to
    // be filled with a colour.
    options.output = {150, true, ExportFormat::Jpeg};
    f.start({"40401", "30001", "50001", "64001", "30002"}, options);
    QVERIFY(f.waitEnd());
    QCOMPARE(test::entriesOf(f.folder.path()),
             (QStringList{"30001.jpg", "30002.jpg", "64001.jpg"}));
    QCOMPARE(f.item("40401").state, State::Failed);
    QVERIFY2(f.item("40401").problem.contains("404"), qPrintable(f.item("40401").problem));
    QCOMPARE(f.item("50001").state, State::Failed);
    QVERIFY(f.item("50001").problem.contains("500"));
    // No large avatar: the small one, said so.
    QCOMPARE(f.item("64001").state, State::Written);
    QVERIFY(f.item("64001").small);
    const QImage small(f.folder.filePath("64001.jpg"));
    QCOMPARE(small.size(), QSize(150, 150));
    QVERIFY(near(small.pixelColor(1, 1), Qt::white)); // round: the corner over white
    QVERIFY(near(small.pixelColor(70, 40), test::AvatarServer::colourOf("64001")));
}

// After a 429 nothing is asked of the server until the pause it named is over.
void BatchRunTest::slowsDownWhenAsked() {
    Fixture f(20, "2");
    // The refused number stands first, so the pause begins while most of the others are still
    // waiting.
    f.start({"42901", "30001", "30002", "30003", "30004", "30005", "30006", "30007"});
    QVERIFY(f.waitEnd());
    QCOMPARE(f.run->count(State::Written), 8);
    const QList<test::AvatarServer::Arrival> arrivals = f.server.arrivals();
    qint64 refused = -1;
    for (const auto& a : arrivals) {
        if (a.status == 429) {
            refused = a.atMs;
        }
    }
    QVERIFY(refused >= 0);
    int asked = 0;
    for (const auto& a : arrivals) {
        // Negative for requests that came before the refusal; those pass the first half of the
        // check below.
        const qint64 after = a.atMs - refused;
        if (a.number == "42901") {
            ++asked;
            QVERIFY(a.status == 429 || after >= 1950); // its own next try after the pause
        }
        // Transfers begun before the 429 came end soon; none begins in the pause.
        QVERIFY2(after <= 150 || after >= 1900, qPrintable(QString::number(after)));
    }
    // One refusal and one retry: the number is neither given up nor asked again during the pause.
    QCOMPARE(asked, 2);
}

void BatchRunTest::pauseIsCapped() {
    Fixture f(0, "3600");
    BatchOptions options;
    // The server names an hour. The cap cuts that to 200 ms, so the retry still fits well within
    // the three seconds allowed.
    options.pauseCapMs = 200;
    QElapsedTimer clock;
    clock.start();
    f.start({"42901"}, options);
    QVERIFY(f.waitEnd());
    QCOMPARE(f.run->count(State::Written), 1);
    QVERIFY(clock.elapsed() < 3000);
}

void BatchRunTest::neverReplacesAFile() {
    Fixture f;
    // The file must be there, closed and flushed, before the run starts; the new picture then has
    // to move aside to 30001(2).png.
    QFile kept(f.folder.filePath("30001.png"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("mine");
    kept.close();
    f.start({"30001"});
    QVERIFY(f.waitEnd());
    QCOMPARE(test::contentOf(f.folder.filePath("30001.png")), QByteArray("mine"));
    QCOMPARE(f.item("30001").path, QDir::toNativeSeparators(f.folder.filePath("30001(2).png")));
    QCOMPARE(QImage(f.item("30001").path).size(), QSize(640, 640));
}

void BatchRunTest::cancelLeavesOnlyWholeFiles() {
    Fixture f;
    f.server.hangFor("305");
    BatchOptions options;
    // With two jobs, the two good numbers finish first and two hanging ones then fill both places,
    // leaving four that never start.
    options.jobs = 2;
    QStringList numbers{"30001", "30002"};
    for (int i = 0; i < 6; ++i) {
        numbers << QString::number(30501 + i);
    }
    BatchRun& run = f.start(numbers, options);
    QTRY_COMPARE_WITH_TIMEOUT(run.count(State::Written), 2, 10000);
    // Cancelling from this point covers both kinds, 2 in transfer and 4 waiting, which makes the 6
    // counted below.
    QTRY_COMPARE(run.count(State::Working), 2); // both hanging
    QElapsedTimer clock;
    clock.start();
    run.cancel();
    QVERIFY(f.waitEnd(3000));
    // Well under the 5000 ms request timeout, so it is the cancel that ends the hanging transfers.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(run.count(State::Cancelled), 6);
    QCOMPARE(test::entriesOf(f.folder.path()), (QStringList{"30001.png", "30002.png"}));
    for (const BatchItem& item : run.items()) {
        // Being cancelled is not a failure and carries no problem text.
        QVERIFY(item.state != State::Cancelled || item.problem.isEmpty());
    }
}

QTEST_MAIN(BatchRunTest)
#include "BatchRunTest.moc"
