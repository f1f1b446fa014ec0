/*
 * Runs one fuzz input through the picture decoder or the HTTP client and checks what comes out
 * against fixed promises. checkPicture decodes the bytes, checks the held picture and its
 * animation, then scales it to the window's boxes and one other. checkHttpAnswers turns its input
 * into the server's answers, fetches through that server and checks the result, then decodes a
 * body that arrived whole. useAsProxy changes the environment of the whole process and has to come
 * before the first fetch, or the request would not go to the scripted server.
 */
#include "fuzz/FuzzChecks.h"

#include "features/AvatarRequest.h"
#include "features/HeldPicture.h"
#include "features/Messages.h"
#include "fuzz/ScriptedServer.h"
#include "platform/http/HttpClient.h"
#include "platform/http/SystemProxy.h"

#include <QImageReader>
#include <iterator>

namespace pelomir::fuzz {

namespace {

// The held picture is drawn in the avatar (150 x 150) and icon (60 x 60) boxes.
constexpr QSize kWindowBoxes[] = {{150, 150}, {60, 60}};

// Each input is also drawn at one of these: the boxes on screens scaled by 2, 1.5 and 0.8,
// and a box not laid out yet. Which one depends only on the input's length.
struct ScaledBox {
    QSize pixels;
    qreal devicePixelRatio;
};
// The 0 x 0 entry stands for the box not laid out yet; scaledProblem() expects a picture of 1 x 1
// for it.
constexpr ScaledBox kOtherBoxes[] = {
    {{300, 300}, 2}, {{120, 120}, 2}, {{225, 225}, 1.5}, {{48, 48}, 0.8}, {{0, 0}, 1},
};

// A refused picture passes when its status says so too; the checks further down need a picture to
// look at.
QString heldProblem(const HeldDecode& held) {
    if (held.ok() != (held.status == DecodedPicture::Status::Ok)) {
        return QStringLiteral("status and picture disagree");
    }
    if (!held.ok()) {
        return {};
    }
    const HeldPicture& picture = *held.picture;
    const QImage& image = picture.image();
    if (image.isNull()) {
        return QStringLiteral("picture without pixels");
    }
    if (image.width() > HeldPicture::kMaxSide || image.height() > HeldPicture::kMaxSide) {
        return QStringLiteral("picture larger than the held size");
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        return QStringLiteral("picture not ready to draw");
    }
    if (picture.sourceSize().isEmpty() || picture.frameCount() < 1) {
        return QStringLiteral("picture without a size or a frame");
    }
    const AnimationFrames& animation = picture.animation();
    // Delays are read by the frames' index in the loop below, so the two lists must be equally
    // long before it starts.
    if (animation.delays.size() != animation.frames.size() ||
        animation.count() > AnimationFrames::kMaxFrames) {
        return QStringLiteral("animation's frames and delays disagree");
    }
    for (size_t i = 0; i < animation.frames.size(); ++i) {
        const QImage& frame = animation.frames[i];
        // Each frame must have the still picture's size and format, and a delay strictly above
        // kShortDelay.
        if (frame.size() != image.size() || frame.format() != image.format() ||
            animation.delays[i] <= AnimationFrames::kShortDelay) {
            return QStringLiteral("animation frame %1 not as the first").arg(i);
        }
    }
    return {};
}

QString scaledProblem(const HeldPicture& picture, ScaledBox box) {
    const QImage shown = picture.scaled(picture.image().rect(), box.pixels, box.devicePixelRatio);
    QString problem;
    // An empty box still has to give one pixel: 0 x 0 expands to 1 x 1, while 300 x 300 stays as
    // it is.
    if (shown.size() != box.pixels.expandedTo(QSize(1, 1))) {
        problem = QStringLiteral("scaled picture does not fill its box");
    } else if (shown.format() != QImage::Format_ARGB32_Premultiplied) {
        problem = QStringLiteral("scaled picture not ready to draw");
    } else if (shown.devicePixelRatio() != box.devicePixelRatio) {
        problem = QStringLiteral("scaled picture tagged with another pixel ratio");
    }
    if (!problem.isEmpty()) {
        problem += QStringLiteral(" (box %1x%2 at %3)")
                       .arg(box.pixels.width())
                       .arg(box.pixels.height())
                       .arg(box.devicePixelRatio);
    }
    return problem;
}

// Bytes the server sends at a time; it takes 0 as the whole answer in one piece.
constexpr qsizetype kPieceSizes[] = {0, 1, 7, 64};
constexpr int kMaxAnswers = 8;
constexpr char kSeparator[] = "|HOP|";

// Bit 0 of the first byte resets the connection after each answer, bits 1 and 2 choose the piece
// size, and bit 3 is read by checkHttpAnswers(). A first byte of 13 gives a reset, pieces of 7
// bytes and the small body limit. The list has at least one answer, an empty one when nothing
// follows the flags.
QList<ScriptedAnswer> answersIn(const QByteArray& input) {
    const uchar flags = uchar(input.at(0));
    const QByteArray rest = input.mid(1);
    // The array's size counts the closing null, so 6 less 1 gives the separator's 5 characters.
    const qsizetype separatorSize = qsizetype(std::size(kSeparator)) - 1;
    QList<ScriptedAnswer> answers;
    qsizetype from = 0;
    while (answers.size() < kMaxAnswers) {
        // The eighth answer takes all that is left, separators included, which keeps the list
        // within kMaxAnswers without dropping input.
        const bool last = answers.size() + 1 == kMaxAnswers;
        const qsizetype cut = last ? -1 : rest.indexOf(kSeparator, from);
        ScriptedAnswer answer;
        answer.bytes = rest.mid(from, cut < 0 ? -1 : cut - from);
        answer.reset = flags & 1;
        answer.pieceSize = kPieceSizes[(flags >> 1) & 3];
        answers.append(answer);
        if (cut < 0) {
            break;
        }
        from = cut + separatorSize;
    }
    return answers;
}

// Checks that outcome, status, body, detail and the user's message fit together, whatever the
// server answered; returns the first that does not.
QString resultProblem(const HttpResult& result, const HttpOptions& options) {
    const bool success = result.status >= 200 && result.status < 300;
    const bool failed = result.outcome != HttpOutcome::Ok;
    if (!failed && !success) {
        return QStringLiteral("Ok without a 2xx status");
    }
    if (result.outcome == HttpOutcome::ErrorStatus && (success || result.status == 0)) {
        return QStringLiteral("error status that is none");
    }
    // The scripted server closes each connection after its answer, so the client should see an end
    // and not run into its time limits.
    if (result.outcome == HttpOutcome::TimedOut) {
        return QStringLiteral("timed out although the server ended the connection");
    }
    if (result.body.size() > options.maxBodyBytes) {
        return QStringLiteral("body over the limit");
    }
    if (failed && result.detail.isEmpty()) {
        return QStringLiteral("failure without detail");
    }
    // A failure needs a message and a success must have none; equal truth values here mean a
    // silent failure or a message after a success.
    if (failed == messages::downloadFailed(result).isEmpty()) {
        return QStringLiteral("message does not match the outcome");
    }
    return {};
}

QString describe(const QString& problem, const HttpResult& result) {
    return QStringLiteral("%1 (outcome %2, status %3, %4 body bytes, %5)")
        .arg(problem)
        .arg(int(result.outcome))
        .arg(result.status)
        .arg(result.body.size())
        .arg(result.detail);
}

// Drops messages of every type; a fatal one still ends the process, only without its text.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

QString checkPicture(const QByteArray& bytes) {
    const int limitBefore = QImageReader::allocationLimit();
    const HeldDecode held = holdPicture(bytes);
    // The limit is shared by all image readers of the process, so one left changed would alter how
    // later inputs decode.
    if (QImageReader::allocationLimit() != limitBefore) {
        return QStringLiteral("allocation limit left changed");
    }
    // Ends here with the problem found, or with an empty text for a picture properly refused,
    // since there is nothing to scale then.
    if (QString problem = heldProblem(held); !problem.isEmpty() || !held.ok()) {
        return problem;
    }
    for (QSize box : kWindowBoxes) {
        if (QString problem = scaledProblem(*held.picture, {box, 1}); !problem.isEmpty()) {
            return problem;
        }
    }
    // The length picks the box, so the same input repeats the same check: 1002 bytes leave 2 when
    // divided by 5, which is 225 x 225 at 1.5.
    return scaledProblem(*held.picture, kOtherBoxes[size_t(bytes.size()) % std::size(kOtherBoxes)]);
}

QString checkHttpAnswers(ScriptedServer& server, const QByteArray& input) {
    if (input.isEmpty()) {
        return {};
    }
    // Scripting also sets the server's count of connections back to 0, so the count read below
    // belongs to this fetch alone.
    server.script(answersIn(input));
    HttpOptions options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 5000;
    // A limit of 1000 bytes lets short inputs reach the handling of a body that is too large.
    if (input.at(0) & 8) {
        options.maxBodyBytes = 1000;
    }
    const HttpResult result = HttpClient(options).get(avatar::avatarUrl(QStringLiteral("10001")));
    QString problem = resultProblem(result, options);
    // The first request comes on top of the redirects, hence one more.
    if (problem.isEmpty() && server.connections() > options.maxRedirects + 1) {
        problem = QStringLiteral("more requests than redirects allow");
    }
    if (problem.isEmpty() && result.outcome == HttpOutcome::Ok) {
        // What the download does with a body that arrived whole.
        const HeldDecode held = holdPicture(result.body);
        if (!held.ok() && messages::downloadNotShown(held.status).isEmpty()) {
            problem = QStringLiteral("refused picture without a message");
        }
    }
    return problem.isEmpty() ? problem : describe(problem, result);
}

void useAsProxy(const ScriptedServer& server) {
    const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(server.port());
    for (const char* name : SystemProxy::kVariables) {
        qputenv(name, proxy);
    }
    // A host listed in these would be reached directly, past the proxy, so both spellings are
    // removed.
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        qunsetenv(name);
    }
}

// The handler holds for the whole process and stays until another is installed.
void silenceQtMessages() {
    qInstallMessageHandler(quiet);
}

} // namespace pelomir::fuzz
