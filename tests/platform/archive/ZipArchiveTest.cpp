#include "platform/archive/ZipArchive.h"

#include <QRandomGenerator>
#include <QTest>
#include <zlib.h>

using namespace pelomir;
using Problem = ZipReader::Problem;

namespace {

constexpr qint64 kBudget = 1024 * 1024;

ZipReader::Limits limitsFor(const QStringList& names, qint64 budget = kBudget, int most = 8) {
    return {[names](const QString& name) { return names.contains(name); }, most, budget};
}

QByteArray noise(int size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& b : bytes) {
        b = char(random.bounded(256));
    }
    return bytes;
}

void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = char(value >> (8 * i) & 0xff);
    }
}

quint32 get32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | quint8(bytes[at + i]);
    }
    return value;
}

// A deflate stream of many zero bytes, small on disk.
QByteArray deflatedZeros(qint64 count) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray zeros(64 * 1024, '\0');
    QByteArray out;
    char buffer[4096];
    for (qint64 left = count; left >= 0;) {
        const qint64 part = std::min<qint64>(left, zeros.size());
        left -= part;
        s.next_in = reinterpret_cast<Bytef*>(zeros.data());
        s.avail_in = uInt(part);
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            s.next_out = reinterpret_cast<Bytef*>(buffer);
            s.avail_out = sizeof buffer;
            deflate(&s, flush);
            out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
        } while (s.avail_out == 0);
        if (left == 0) {
            break;
        }
    }
    deflateEnd(&s);
    return out;
}

// The one-entry archive's fields: the local header at 0, the central one where the end says.
qsizetype centralOf(const QByteArray& zip) {
    return qsizetype(get32(zip, zip.size() - 22 + 16));
}

} // namespace

class ZipArchiveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What is written reads back whole and in order, stored or deflated, empty entries too;
    // the same entries always give the same bytes.
    void writesWhatReadsBack() {
        const std::vector<ZipEntry> entries{{"text.json", QByteArray(5000, 'a') + "end"},
                                            {"noise.bin", noise(3000, 7)},
                                            {"empty", {}},
                                            {"名字.png", "x"}};
        const QByteArray zip = ZipWriter::write(entries);
        QVERIFY(!zip.isEmpty());
        QCOMPARE(ZipWriter::write(entries), zip);
        QVERIFY(zip.size() < 5000); // the repeated text was deflated
        const ZipReader::Result read =
            ZipReader::read(zip, limitsFor({"text.json", "noise.bin", "empty", "名字.png"}));
        QCOMPARE(read.problem, Problem::None);
        QCOMPARE(read.entries.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(read.entries[i].name, entries[i].name);
            QCOMPARE(read.entries[i].data, entries[i].data);
        }
    }

    // Any damage refuses the archive: a flipped byte in the data (its CRC), in a header, a
    // cut anywhere, a local header that says other than the central directory.
    void damageIsRefused_data() {
        QTest::addColumn<QString>("how");
        for (const char* how : {"data byte", "stored byte", "crc", "local size", "local name",
                                "central offset", "entry count", "trailing byte", "cut"}) {
            QTest::newRow(how) << QString::fromLatin1(how);
        }
    }
    void damageIsRefused() {
        QFETCH(QString, how);
        const QByteArray text = QByteArray(4000, 'b') + "tail";
        const QByteArray stored = noise(200, 3);
        QByteArray zip = ZipWriter::write({{"a", text}, {"b", stored}});
        const qsizetype central = centralOf(zip);
        const qsizetype secondLocal = qsizetype(get32(zip, central + 46 + 1 + 42));
        if (how == "data byte") {
            zip[30 + 1 + 5] = char(zip[30 + 1 + 5] ^ 0x10);
        } else if (how == "stored byte") {
            zip[secondLocal + 30 + 1 + 100] = char(zip[secondLocal + 30 + 1 + 100] ^ 1);
        } else if (how == "crc") {
            put32(zip, 14, get32(zip, 14) ^ 1);
            put32(zip, central + 16, get32(zip, central + 16) ^ 1);
        } else if (how == "local size") {
            put32(zip, 22, get32(zip, 22) + 1);
        } else if (how == "local name") {
            zip[30] = 'c';
        } else if (how == "central offset") {
            put32(zip, central + 42, 1);
        } else if (how == "entry count") {
            zip[zip.size() - 22 + 10] = 1;
            zip[zip.size() - 22 + 8] = 1;
        } else if (how == "trailing byte") {
            zip.append('\0');
        }
        const QStringList names{"a", "b", "c"};
        if (how != "cut") {
            QCOMPARE(ZipReader::read(zip, limitsFor(names)).problem, Problem::Damaged);
            return;
        }
        for (qsizetype size = 0; size < zip.size(); size += 7) {
            QVERIFY2(!ZipReader::read(zip.left(size), limitsFor(names)).ok(),
                     qPrintable(QString::number(size)));
        }
    }

    // Names outside the set, paths, folders, a name twice, too many entries and links are
    // refused before anything is inflated.
    void onlyExpectedEntries_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("unknown") << QStringList{"a", "other"};
        QTest::newRow("parent") << QStringList{"../a"};
        QTest::newRow("absolute") << QStringList{"/a"};
        QTest::newRow("in a folder") << QStringList{"x/a"};
        QTest::newRow("backslash") << QStringList{"x\\a"};
        QTest::newRow("folder") << QStringList{"a/"};
        QTest::newRow("twice") << QStringList{"a", "a"};
        QTest::newRow("too many") << QStringList{"a", "b", "c", "a", "b", "c", "a", "b", "c"};
    }
    void onlyExpectedEntries() {
        QFETCH(QStringList, names);
        std::vector<ZipEntry> entries;
        for (const QString& name : names) {
            entries.push_back({name, "data"});
        }
        const QByteArray zip = ZipWriter::write(entries);
        QCOMPARE(ZipReader::read(zip, limitsFor({"a", "b", "c"})).problem,
                 Problem::UnexpectedEntry);
    }

    void linksAreRefused() {
        QByteArray zip = ZipWriter::write({{"a", "target"}});
        const qsizetype central = centralOf(zip);
        put32(zip, central + 38, 0120777u << 16);
        QCOMPARE(ZipReader::read(zip, limitsFor({"a"})).problem, Problem::UnexpectedEntry);
    }

    // A zip bomb: sizes declared over the budget are refused unread; one that declares less
    // than it inflates to is refused once it passes what it declared; two entries sharing one
    // stream are refused too.
    void bombsAreRefused() {
        const QByteArray big(600 * 1024, '\0');
        const QByteArray zip = ZipWriter::write({{"a", big}, {"b", big}});
        QCOMPARE(ZipReader::read(zip, limitsFor({"a", "b"})).problem, Problem::TooLarge);
        QCOMPARE(ZipReader::read(zip, limitsFor({"a", "b"}, 2 * kBudget)).problem, Problem::None);

        // One entry whose data is replaced by a stream of 64 MB of zeros, its sizes lying.
        QByteArray liar = ZipWriter::write({{"a", QByteArray(1000, '\0')}});
        const QByteArray bomb = deflatedZeros(64LL * 1024 * 1024);
        const quint32 packed = get32(liar, 18);
        const qsizetype central = centralOf(liar);
        QByteArray rebuilt = liar.left(31) + bomb + liar.mid(31 + packed);
        put32(rebuilt, 18, quint32(bomb.size()));
        const qsizetype movedCentral = central + bomb.size() - packed;
        put32(rebuilt, movedCentral + 20, quint32(bomb.size()));
        put32(rebuilt, rebuilt.size() - 22 + 16, quint32(movedCentral));
        QCOMPARE(ZipReader::read(rebuilt, limitsFor({"a"})).problem, Problem::Damaged);

        // The second entry's local record lies inside the first's stored data: its bytes would
        // count twice.
        const QByteArray inner = noise(500, 9);
        const QByteArray record = ZipWriter::write({{"b", inner}}).left(30 + 1 + inner.size());
        QByteArray nested = ZipWriter::write({{"a", record}, {"b", inner}});
        QCOMPARE(ZipReader::read(nested, limitsFor({"a", "b"})).problem, Problem::None);
        put32(nested, centralOf(nested) + 46 + 1 + 42, 31);
        QCOMPARE(ZipReader::read(nested, limitsFor({"a", "b"})).problem, Problem::Damaged);
    }
};

QTEST_APPLESS_MAIN(ZipArchiveTest)
#include "ZipArchiveTest.moc"
