// Writes the seed corpora of the fuzz targets.
//
//   make_corpus <fixtures dir> <output dir>
//
// <output dir>/picture: the test fixtures, small pictures of every kind the boxes read, and
// cut and damaged copies of each, and the PNG suite's pictures as they are. <output dir>/heif
// and <output dir>/jxl: the HEIC and AVIF, and the JPEG XL fixtures, with their damaged copies,
// for the targets that take only those. <output dir>/http:
// answers of the avatar server, good and bad, in the http_fuzzer's input layout. The output is the
// same on every run.
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

namespace {

// The four output folders are shared by all the writers below. main() sets and creates them before
// the first put(), which opens files in them but makes no folder itself.
QString g_pictureDir;
QString g_heifDir;
QString g_jxlDir;
QString g_httpDir;

// Named after the content, as libFuzzer names its own finds.
void put(const QString& dir, const QByteArray& bytes) {
    // Equal bytes get equal names, so a seed produced twice lands in one file, and a second run
    // over the same folder rewrites the same files instead of adding to them.
    const QByteArray name = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    QFile file(QDir(dir).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_corpus: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// A 24 x 16 gradient with a fully transparent 8 x 6 hole, drawn once in ARGB32 and then converted,
// so every format starts from the same picture. Formats without alpha lose the transparency in the
// conversion.
QImage sample(QImage::Format format) {
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool hole = x >= 4 && x < 12 && y >= 4 && y < 10;
            // The factors fit this size: the last pixel (23, 15) gives red 230, green 225, blue 25
            // and alpha 135. From a width of 27 on, x * 10 would pass 255 and wrap.
            image.setPixel(x, y, hole ? 0 : qRgba(x * 10, y * 15, 255 - x * 10, 255 - y * 8));
        }
    }
    return image.convertToFormat(format);
}

// The constructor's defaults let a table row stop after the pixel format. A quality of -1 leaves
// the choice to the image writer, and an empty compression leaves the sub-type unset.
struct Encoding {
    Encoding(const char* f, QImage::Format p, int q = -1, const char* sub = "", bool prog = false)
        : format(f), pixels(p), quality(q), compression(sub), progressive(prog) {}
    // Only the pointer is kept, so this has to be a literal or something else that outlives the
    // Encoding.
    const char* format;
    QImage::Format pixels;
    int quality;
    QByteArray compression;
    bool progressive;
};

QByteArray encode(const Encoding& e) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, e.format);
    writer.setQuality(e.quality);
    writer.setProgressiveScanWrite(e.progressive);
    if (!e.compression.isEmpty()) {
        writer.setSubType(e.compression);
    }
    // A format that cannot be written ends the whole run, so the corpus never silently lacks one
    // of the kinds in the table.
    if (!writer.write(sample(e.pixels))) {
        std::fprintf(stderr, "make_corpus: cannot write %s: %s\n", e.format,
                     qPrintable(writer.errorString()));
        std::exit(1);
    }
    return bytes;
}

QList<QByteArray> encodedSamples() {
    using F = QImage::Format;
    // The order counts: writePictures() damages these in turn with one generator, so a row added
    // in the middle changes the damaged copies of all that follow. New rows at the end leave the
    // earlier pictures' copies alone.
    const Encoding encodings[] = {
        {"png", F::Format_RGB32},        {"png", F::Format_ARGB32},
        {"png", F::Format_Grayscale8},   {"png", F::Format_Indexed8},
        {"png", F::Format_Grayscale16},  {"png", F::Format_RGBA64},
        {"png", F::Format_Mono},         {"jpeg", F::Format_RGB32, 50},
        {"jpeg", F::Format_Grayscale8},  {"jpeg", F::Format_RGB32, 90, "", true},
        {"bmp", F::Format_RGB32},        {"bmp", F::Format_ARGB32},
        {"bmp", F::Format_Indexed8},     {"bmp", F::Format_Mono},
        {"tiff", F::Format_ARGB32},      {"tiff", F::Format_RGB32, -1, "lzw"},
        {"tiff", F::Format_Grayscale16}, {"tiff", F::Format_Mono},
        {"webp", F::Format_ARGB32, 100}, {"webp", F::Format_RGB32, 40},
        {"ico", F::Format_ARGB32},       {"cur", F::Format_ARGB32},
    };
    QList<QByteArray> out;
    for (const Encoding& e : encodings) {
        out.append(encode(e));
    }
    return out;
}

// No patterns means every file. Subfolders are not entered, which is why the PNG suite needs its
// own call, and a missing folder or unreadable file adds nothing. Sorting by name keeps the order,
// and with it the random damage, equal between runs.
QList<QByteArray> fixtures(const QString& dir, const QStringList& patterns = {}) {
    QList<QByteArray> out;
    for (const QFileInfo& info : QDir(dir).entryInfoList(patterns, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            out.append(file.readAll());
        }
    }
    return out;
}

// Cut at a few places and with a few bytes changed, mostly near the front where the headers
// are: the damage real downloads and half-copied files show.
QList<QByteArray> damaged(const QByteArray& original, QRandomGenerator& random) {
    QList<QByteArray> out;
    const qsizetype size = original.size();
    // A size of 100 is cut to 25, 50, 75 and 99 bytes. Tiny files give cuts of 0 or, when empty,
    // -1, which are skipped; equal cuts, as 1, 1 and 1 for a size of 2, end up in one file through
    // put().
    for (const qsizetype cut : {size / 4, size / 2, size * 3 / 4, size - 1}) {
        if (cut > 0) {
            out.append(original.left(cut));
        }
    }
    // The three copies get one, two and three bit flips, the first within the leading 64 bytes and
    // the others anywhere. An empty original is left out because there would be no position to
    // draw.
    for (int copy = 0; copy < 3 && size > 0; ++copy) {
        QByteArray bytes = original;
        const int span = copy == 0 ? int(std::min<qsizetype>(size, 64)) : int(size);
        for (int hits = 1 + copy; hits > 0; --hits) {
            // The right side of an assignment is evaluated first since C++17, so the bit is drawn
            // before the position with any compiler, and the output stays the same.
            bytes[random.bounded(span)] ^= char(1 << random.bounded(8));
        }
        out.append(bytes);
    }
    return out;
}

void writePictures(const QString& fixtureDir) {
    // The fixed seed makes the damage repeatable. The generator runs on through both damaging
    // loops, so the HEIF and JPEG XL copies further down depend on how many pictures were damaged
    // before them.
    QRandomGenerator random(20240601);
    QList<QByteArray> bases = fixtures(fixtureDir) + encodedSamples();
    for (const QByteArray& base : bases) {
        put(g_pictureDir, base);
        for (const QByteArray& variant : damaged(base, random)) {
            put(g_pictureDir, variant);
        }
    }
    // Stored without damage, so these draw no random numbers and can change without altering other
    // seeds.
    for (const QByteArray& png : fixtures(fixtureDir + QStringLiteral("/pngsuite"))) {
        put(g_pictureDir, png);
    }
    const std::pair<QString, QStringList> kinds[] = {
        {g_heifDir, {QStringLiteral("*.heic"), QStringLiteral("*.avif")}},
        {g_jxlDir, {QStringLiteral("*.jxl")}}};
    for (const auto& [dir, patterns] : kinds) {
        for (const QByteArray& base : fixtures(fixtureDir, patterns)) {
            put(dir, base);
            for (const QByteArray& variant : damaged(base, random)) {
                put(dir, variant);
            }
        }
    }
}

// Bits of the input's first byte, as http_fuzzer reads it: bit 0 for the reset, the lower of bits
// 1-2 for the piece size, bit 3 for the small limit. Both sides have to change together.
enum Flag : char { Close = 0, Reset = 1, Bytewise = 2, SmallLimit = 8 };

void answer(char flags, std::initializer_list<QByteArray> hops) {
    QByteArray input(1, flags);
    for (const QByteArray& hop : hops) {
        // A size of 1 means only the flag byte is there, so the first hop gets no separator. An
        // empty hop therefore works only on its own, where the input is just the flag byte.
        input += (input.size() > 1 ? QByteArray("|HOP|") : QByteArray()) + hop;
    }
    put(g_httpDir, input);
}

// Each line in headers must bring its own line end, since only the blank line is added here.
QByteArray ok(const QByteArray& body, const QByteArray& headers = "Content-Type: image/png\r\n") {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           headers + "\r\n" + body;
}

// Sends the body as two chunks with hexadecimal sizes, 101 bytes as "32" (50) and "33" (51), plus
// a chunk extension and a trailer. The body needs at least 2 bytes: with fewer the first chunk has
// size 0, which already marks the end.
QByteArray chunked(const QByteArray& body) {
    const qsizetype half = body.size() / 2;
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(half, 16) +
           ";ext=1\r\n" + body.left(half) + "\r\n" + QByteArray::number(body.size() - half, 16) +
           "\r\n" + body.mid(half) + "\r\n0\r\nX-Trailer: yes\r\n\r\n";
}

// Answers that bring the avatar: whole, streamed, chunked, redirected.
void writeGoodAnswers(const QByteArray& png, const QByteArray& jpeg, const QByteArray& gif) {
    const QByteArray moved = "HTTP/1.0 302 Found\r\nLocation: /moved\r\nContent-Length: 0\r\n\r\n";
    for (const char flags : {Close, Reset, Bytewise}) {
        answer(flags, {ok(png)});
        answer(flags, {ok(jpeg, "Content-Type: image/jpeg\r\nConnection: close\r\n")});
        // Without a Content-Length, only the end of the connection tells the client that the body
        // is over.
        answer(flags, {"HTTP/1.0 200 OK\r\n\r\n" + gif});
        answer(flags, {chunked(png)});
    }
    answer(Close, {moved, ok(png)});
    answer(Close, {"HTTP/1.1 301 Moved\r\nLocation: http://q.qlogo.cn/a?b=1#f\r\n\r\nmoved", moved,
                   ok(jpeg)});
    answer(Close, {"HTTP/1.0 307 Temporary\r\nLocation: //other.example/x\r\n\r\n", ok(png)});
    // The interim and the final answer share one hop, because the server ends the connection after
    // each hop.
    answer(Close, {"HTTP/1.1 100 Continue\r\n\r\n" + ok(png)});
    answer(Close, {"HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\nX-Folded: a\r\n b\r\n\r\n" + png});
    answer(Close, {"HTTP/1.0 200 OK\r\nX-Long: " + QByteArray(3000, 'x') + "\r\n\r\n" + png});
    answer(Close, {"HTTP/1.0 200 OK\n\n" + png}); // bare line feeds
}

// Answers that must be refused: error statuses, bad redirects, lying lengths, no HTTP at all.
void writeBadAnswers(const QByteArray& png) {
    // The server repeats its last answer, so this single redirect keeps coming until the client's
    // redirect limit is passed.
    answer(Close, {"HTTP/1.0 302 Found\r\nLocation: /moved\r\n\r\n"}); // a loop
    answer(Close, {"HTTP/1.0 302 Found\r\nLocation: ftp://127.0.0.1/a.jpg\r\n\r\n"});
    answer(Close, {"HTTP/1.0 302 Found\r\nLocation: https://q.qlogo.cn/x\r\n\r\n"});
    answer(Close, {"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>404</html>"});
    answer(Close, {"HTTP/1.0 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"});
    answer(Close, {"HTTP/1.0 204 No Content\r\n\r\n"});
    answer(Close, {png});                       // HTTP/0.9: body only
    answer(Close, {"SSH-2.0-OpenSSH_9.2\r\n"}); // not HTTP
    answer(Close, {QByteArray()});              // closed without a word
    // The fourth entry smuggles in a second, contradicting Content-Length line; the last announces
    // 1 GiB, above the client's default limit of 32 MiB.
    for (const char* length : {"99999", "10", "-1", "5\r\nContent-Length: 9", "1073741824"}) {
        answer(Close,
               {"HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray(length) + "\r\n\r\n" + png});
    }
    answer(Close, {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n" + png});
    // 1500 bytes against the 1000-byte limit, first announced in the header, then noticeable only
    // while the body arrives.
    answer(SmallLimit, {ok(QByteArray(1500, 'a'))});
    answer(SmallLimit, {"HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1500, 'a')});
}

void writeAnswers(const QString& fixtureDir) {
    const auto fixture = [&](const char* name) {
        QFile file(QDir(fixtureDir).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray png = fixture("grid.png");
    writeGoodAnswers(png, fixture("quadrants.jpg"), fixture("animated.gif"));
    writeBadAnswers(png);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // for the image plug-ins' own look-ups
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_corpus <fixtures dir> <output dir>\n");
        return 2;
    }
    const QString fixtureDir = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    g_pictureDir = out.filePath(QStringLiteral("picture"));
    g_heifDir = out.filePath(QStringLiteral("heif"));
    g_jxlDir = out.filePath(QStringLiteral("jxl"));
    g_httpDir = out.filePath(QStringLiteral("http"));
    if (!QDir().mkpath(g_pictureDir) || !QDir().mkpath(g_heifDir) || !QDir().mkpath(g_jxlDir) ||
        !QDir().mkpath(g_httpDir)) {
        std::fprintf(stderr, "make_corpus: cannot create %s\n", argv[2]);
        return 1;
    }
    writePictures(fixtureDir);
    writeAnswers(fixtureDir);
    // QDir::count() includes "." and "..", hence the - 2. It counts what the folders hold, so
    // equal seeds count once and files from earlier runs are included.
    std::printf("make_corpus: %lld picture, %lld HEIF, %lld JPEG XL and %lld answer seeds in %s\n",
                qlonglong(QDir(g_pictureDir).count() - 2), qlonglong(QDir(g_heifDir).count() - 2),
                qlonglong(QDir(g_jxlDir).count() - 2), qlonglong(QDir(g_httpDir).count() - 2),
                argv[2]);
    return 0;
}
