/*
 * Carries out the commands: listing the built-in stickers, exporting one picture, or making a
 * batch. Both picture commands build their document with designFor() and report on standard error,
 * which leaves standard output to the sticker list. An export works straight through from avatar
 * to written file, while a batch runs in the event loop, with ProgressPrinter following its
 * signals until finished ends the loop. Checks that can refuse the arguments come before the
 * fetching and drawing.
 */
#include "app/CommandRuns.h"

#include "app/CommandDesign.h"
#include "app/CommandLine.h"
#include "app/CommandText.h"
#include "app/GalleryIcons.h"
#include "features/AvatarCapture.h"
#include "features/AvatarFetch.h"
#include "features/BatchMessages.h"
#include "features/BatchNumbers.h"
#include "features/BatchRun.h"
#include "features/DesignHandler.h"
#include "features/ImportHandler.h"
#include "features/Messages.h"
#include "platform/os/Terminal.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace pelomir {

namespace {

// Numbers lists larger than this are refused rather than read.
constexpr qint64 kMaxListBytes = 16LL * 1024 * 1024;

void tell(const QString& text) {
    // Passed through "%s", so a percent sign in a path or message is printed and not read as a
    // format.
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

// The avatar for an export: a file's picture, or a QQ number's largest avatar.
PictureRef exportAvatar(const CommandArgs& args, QString* problem) {
    // Parsing has refused a file together with a number, so this order does not hide one of them.
    if (!args.avatarFile.isEmpty()) {
        return readPictureFile(args.avatarFile, problem).picture;
    }
    const std::optional<QString> number = avatar::qqNumber(args.number);
    if (!number) {
        *problem = messages::invalidNumber();
        return nullptr;
    }
    FetchThrottle throttle;
    const FetchedAvatar fetched = fetchLargestAvatar(*number, HttpOptions{}, throttle);
    if (fetched.small) {
        tell(cli::smallAvatar(*number));
    }
    *problem = cli::cause(fetched.problem, fetched.outcome, fetched.status);
    // problem has been filled whatever the outcome; the caller reads it when the picture is null.
    return fetched.picture;
}

bool readList(const QString& path, QString* text) {
    QFile file;
    // "-" reads standard input; a file of that name is reached as "./-". The comma expression sets
    // the name and then opens, so both cases fit one condition.
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        return false;
    }
    // Asks for one byte more than allowed, since a pipe has no size to check beforehand: 16777216
    // bytes pass, and a 16777217th shows that the list is too long.
    const QByteArray bytes = file.read(kMaxListBytes + 1);
    if (bytes.size() > kMaxListBytes) {
        return false;
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

// Each number's end, as a line, or a redrawn progress line on a terminal.
class ProgressPrinter {
public:
    explicit ProgressPrinter(const BatchRun& run)
        : m_run(run), m_terminal(errorStreamIsTerminal()) {}

    void changed(int index) {
        const BatchItem& item = m_run.items()[size_t(index)];
        // These are not ends, so they print nothing and leave the bar alone.
        if (item.state == BatchItem::State::Working || item.state == BatchItem::State::Waiting) {
            return;
        }
        QString line;
        if (item.state == BatchItem::State::Written) {
            line = item.number + QLatin1Char(' ') + cli::written(item.path);
            if (item.small) {
                line += QLatin1String("\n") + cli::smallAvatar(item.number);
            }
        } else if (item.state == BatchItem::State::Failed) {
            line = cli::failed(item.number, cli::cause(item.problem, item.outcome, item.status));
        }
        // Without a terminal there is no bar, just a line for a written or failed number; a
        // cancelled one leaves the line empty and prints nothing.
        if (!m_terminal) {
            if (!line.isEmpty()) {
                tell(line);
            }
            return;
        }
        if (item.small || item.state == BatchItem::State::Failed) {
            // Goes back to the line's start and erases the bar, so the message takes its place and
            // the bar is drawn anew below. Plain successes just move the bar.
            std::fprintf(stderr, "\r\033[K%s\n", qUtf8Printable(line));
        }
        drawBar();
    }
    void begin() {
        if (m_terminal) {
            drawBar();
        }
    }
    void end() {
        if (m_terminal) {
            // The bar has no line end of its own; without this the summary would continue on its
            // line.
            std::fputs("\n", stderr);
        }
    }

private:
    void drawBar() {
        constexpr int kWidth = 30;
        // At least 1, so the division below cannot be by zero.
        const int total = std::max(1, int(m_run.items().size()));
        // Whole marks, rounded down: 7 of 20 ended gives 7 * 30 / 20 = 10 marks and 20 dashes.
        const int filled = m_run.ended() * kWidth / total;
        const QString bar =
            QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('-'));
        std::fprintf(stderr, "\r\033[K[%s] %s", qUtf8Printable(bar),
                     qUtf8Printable(cli::progress(m_run.ended(), total,
                                                  m_run.count(BatchItem::State::Failed))));
        std::fflush(stderr);
    }

    const BatchRun& m_run;
    bool m_terminal;
};

void tellSummary(const BatchRun& run) {
    tell(cli::summary(run.count(BatchItem::State::Written), run.count(BatchItem::State::Failed),
                      run.count(BatchItem::State::Cancelled)));
    // Repeats the failures together and in list order, where the progress lines told them in the
    // order they ended.
    for (const BatchItem& item : run.items()) {
        if (item.state == BatchItem::State::Failed) {
            tell(QStringLiteral("  ") + item.number + QStringLiteral(": ") +
                 cli::cause(item.problem, item.outcome, item.status));
        }
    }
}

// The numbers to make, with what was left out said; nothing, and the exit status, for none.
std::optional<NumberList> numbersFor(const CommandArgs& args, int* status) {
    QString text;
    if (!readList(args.numbersFile, &text)) {
        tell(cli::cannotRead(args.numbersFile, messages::fileUnreadable(args.numbersFile)));
        *status = kExitUsage;
        return std::nullopt;
    }
    NumberList list = NumberList::parse(text);
    // Invalid and repeated numbers are told without stopping; a list with nothing left is what
    // ends the command.
    if (!list.invalid.isEmpty()) {
        tell(messages::batchInvalid(list.invalid));
    }
    if (!list.duplicates.isEmpty()) {
        tell(messages::batchDuplicates(list.duplicates));
    }
    if (list.numbers.isEmpty()) {
        tell(cli::noNumbers());
        *status = kExitUsage;
        return std::nullopt;
    }
    return list;
}

// The document the avatars go under, its stickers and words placed; nullptr, said why, when
// one of them cannot be added.
std::unique_ptr<AvatarDocument> designFor(const CommandArgs& args) {
    std::unique_ptr<AvatarDocument> design = CommandDesign::empty();
    QString problem;
    // The design is read first because addLayers() builds on the stickers the document already
    // has.
    if (!args.designFile.isEmpty()) {
        problem = readDesignInto(args.designFile, *design);
        if (!problem.isEmpty()) {
            tell(messages::firstParagraph(problem));
            return nullptr;
        }
    }
    if (!CommandDesign::addLayers(*design, args.stickers, args.texts, &problem)) {
        tell(messages::firstParagraph(problem));
        return nullptr;
    }
    return design;
}

BatchOptions batchOptions(const CommandArgs& args) {
    BatchOptions options;
    options.output.side = args.side.value_or(640);
    options.output.round = args.round;
    // A format given by the user wins; otherwise the side decides, JPEG for kSaveSide and PNG for
    // other sides.
    options.output.format = args.format.value_or(
        options.output.side == BatchOutput::kSaveSide ? ExportFormat::Jpeg : ExportFormat::Png);
    options.folder = args.out;
    options.jobs = args.jobs;
    return options;
}

} // namespace

int listStickers() {
    for (const GalleryIcon& icon : galleryIcons()) {
        // Label and ASCII name, parted by a tab; --sticker takes either.
        std::printf("%s\t%s\n", qUtf8Printable(icon.label),
                    qUtf8Printable(CommandDesign::asciiName(icon)));
    }
    return kExitDone;
}

int runExport(const CommandArgs& args) {
    // The format comes from the output's suffix and is checked first, so a wrong name costs no
    // download.
    const std::optional<ExportFormat> format = exportFormatOf(args.out);
    if (!format) {
        tell(cli::unknownFormat(args.out));
        return kExitUsage;
    }
    const std::unique_ptr<AvatarDocument> document = designFor(args);
    if (!document) {
        return kExitFailed;
    }
    // A design keeps its own avatar unless another is given, and its framing either way.
    if (!args.avatarFile.isEmpty() || !args.number.isEmpty()) {
        QString problem;
        const PictureRef picture = exportAvatar(args, &problem);
        if (!picture) {
            tell(messages::firstParagraph(problem));
            return kExitFailed;
        }
        // Read before setPicture(), so what is put back does not depend on what that call does to
        // the framing. Without a design the framing is worked out from the new picture's size.
        const Framing framing = document->framing();
        document->setPicture(Layer::Avatar, picture);
        document->setFraming(
            args.designFile.isEmpty() ? Framing::arrivalFor(picture->image().size()) : framing);
    }
    const QByteArray bytes =
        encodeExport(exportImage(*document, args.side.value_or(640), args.round), *format);
    // No bytes means the picture could not be made or encoded; stopping here keeps an empty file
    // from being written.
    if (bytes.isEmpty()) {
        tell(pictureNotMadeReason());
        return kExitFailed;
    }
    const WriteOutcome outcome = SafeFileWriter().write(args.out, bytes);
    if (!outcome.ok) {
        tell(cli::failed(QDir::toNativeSeparators(args.out), outcome.reason));
        return kExitFailed;
    }
    tell(cli::written(outcome.path));
    return kExitDone;
}

int runBatch(const CommandArgs& args) {
    int status = kExitDone;
    // List, folder and design are settled in turn before the run exists, so a failure in one of
    // them fetches nothing.
    const std::optional<NumberList> list = numbersFor(args, &status);
    if (!list) {
        return status;
    }
    if (!QDir().mkpath(args.out)) {
        tell(messages::batchFolderUnusable(args.out));
        return kExitFailed;
    }
    const std::unique_ptr<AvatarDocument> design = designFor(args);
    if (!design) {
        return kExitFailed;
    }
    BatchRun run(*design, list->numbers, batchOptions(args));
    // The printer keeps a reference to run, so run has to be declared first.
    ProgressPrinter printer(run);
    QObject::connect(&run, &BatchRun::itemChanged, &run,
                     [&printer](int index) { printer.changed(index); });
    // Queued because quit() does nothing before exec() has begun: a run that finished inside
    // start() would otherwise leave the loop waiting for good.
    QObject::connect(&run, &BatchRun::finished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    run.start();
    printer.begin();
    QGuiApplication::exec();
    printer.end();
    tellSummary(run);
    // Invalid numbers count against success although they were never tried: three written and one
    // invalid give kExitFailed. Duplicates do not, as their number is made once.
    const bool all = run.count(BatchItem::State::Written) == int(list->numbers.size());
    return all && list->invalid.isEmpty() ? kExitDone : kExitFailed;
}

} // namespace pelomir
