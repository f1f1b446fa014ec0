/*
 * Decides whether the program was called as a command, parses the words into CommandArgs and runs
 * the command under an offscreen QGuiApplication. Parsing stops at the first error and keeps it in
 * CommandArgs::error, which runCommandLine() prints before it would run anything. Options shared
 * by both commands are tried first, then those of the command in hand, and check() looks last at
 * what is missing or excludes something else. The result of the run becomes the exit status.
 */
#include "app/CommandLine.h"

#include "app/CommandRuns.h"
#include "app/CommandText.h"
#include "features/BackgroundWork.h"
#include "platform/os/Terminal.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>

namespace pelomir {

namespace {

// Qt's own notes (such as a missing runtime folder) are not for a script's user; what the
// command says it says itself.
void onlySevere(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
}

bool isCommandWord(const char* word) {
    // Keep in step with CommandArgs::parse(): a command known there but not listed here would not
    // count as a command line, and one listed here but unknown there prints the help.
    for (const char* command : {"export", "batch", "--help", "-h", "--list-stickers"}) {
        if (std::strcmp(word, command) == 0) {
            return true;
        }
    }
    return false;
}

// Reads one option with its value, if it is one of those the command takes.
class OptionReader {
public:
    OptionReader(const QStringList& words, CommandArgs& args) : m_words(words), m_args(args) {}

    // An error ends the reading as the last word does, so the first error is the one reported.
    bool done() const { return m_at >= m_words.size() || !m_args.error.isEmpty(); }
    // Has no bounds check of its own: call it only while done() is false.
    QString next() { return m_words[m_at++]; }
    // The value after option; empty, with the error set, when there is none.
    QString value(const QString& option) {
        if (m_at >= m_words.size()) {
            m_args.error = cli::missingValue(option);
            return {};
        }
        // The word is taken as it stands, even with a leading dash, which lets "--numbers -" name
        // standard input.
        return m_words[m_at++];
    }

private:
    // Both are references, so the words and the arguments must outlive the reader.
    const QStringList& m_words;
    CommandArgs& m_args;
    qsizetype m_at = 1; // after the command
};

// Accepts the four listed sides and nothing between: "1024" gives 1024, while "1000" and "big"
// give nothing.
std::optional<int> sideOf(const QString& text) {
    bool number = false;
    const int side = text.toInt(&number);
    if (number && (side == 150 || side == 640 || side == 1024 || side == 2048)) {
        return side;
    }
    return std::nullopt;
}

// The options both commands take; false when option is none of them.
bool readShared(const QString& option, OptionReader& reader, CommandArgs& args) {
    if (option == QLatin1String("--sticker")) {
        args.stickers << reader.value(option);
    } else if (option == QLatin1String("--design")) {
        args.designFile = reader.value(option);
    } else if (option == QLatin1String("--text")) {
        args.texts << reader.value(option);
    } else if (option == QLatin1String("--round")) {
        args.round = true;
    } else if (option == QLatin1String("--size")) {
        const QString value = reader.value(option);
        args.side = sideOf(value);
        // A missing value also yields no side; the test of error keeps the message value() has set
        // from being replaced.
        if (!args.side && args.error.isEmpty()) {
            args.error = cli::badValue(option, value);
        }
    } else if (option == QLatin1String("-o") || option == QLatin1String("--output")) {
        args.out = reader.value(option);
    } else if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
        args.kind = CommandArgs::Kind::Help;
    } else {
        return false;
    }
    return true;
}

bool readBatchOption(const QString& option, OptionReader& reader, CommandArgs& args) {
    if (option == QLatin1String("--numbers")) {
        args.numbersFile = reader.value(option);
    } else if (option == QLatin1String("--jobs")) {
        const QString value = reader.value(option);
        bool number = false;
        args.jobs = value.toInt(&number);
        // toInt() leaves 0 for text that is no number. As with --size, a missing value keeps its
        // own message.
        if ((!number || args.jobs < 1 || args.jobs > 4) && args.error.isEmpty()) {
            args.error = cli::badValue(option, value);
        }
    } else if (option == QLatin1String("--format")) {
        const QString value = reader.value(option).toLower();
        // exportFormatOf() takes a file name, so the value is made the suffix of an invented one:
        // "PNG" becomes "x.png".
        args.format = exportFormatOf(QStringLiteral("x.") + value);
        if (!args.format && args.error.isEmpty()) {
            args.error = cli::badValue(option, value);
        }
    } else {
        return false;
    }
    return true;
}

void check(CommandArgs& args) {
    // Help needs no other option, so "export --help" must not be refused for lacking a number or
    // an output.
    if (!args.error.isEmpty() || args.kind == CommandArgs::Kind::Help) {
        return;
    }
    // The first rule that fails gives the message. An export may do without number and avatar if
    // it has a design, as in "export --design a.pelomir -o a.png"; a batch needs its numbers file
    // even with a design.
    if (args.kind == CommandArgs::Kind::Export && !args.number.isEmpty() &&
        !args.avatarFile.isEmpty()) {
        args.error = cli::exclusive(QStringLiteral("--number"), QStringLiteral("--avatar"));
    } else if (args.kind == CommandArgs::Kind::Export && args.number.isEmpty() &&
               args.avatarFile.isEmpty() && args.designFile.isEmpty()) {
        args.error = cli::missing(QStringLiteral("--number / --avatar"));
    } else if (args.kind == CommandArgs::Kind::Batch && args.numbersFile.isEmpty()) {
        args.error = cli::missing(QStringLiteral("--numbers"));
    } else if (args.out.isEmpty()) {
        args.error = cli::missing(QStringLiteral("-o"));
    }
}

} // namespace

CommandArgs CommandArgs::parse(const QStringList& words) {
    CommandArgs args;
    // value(0) is an empty string for an empty list, which falls through to the help below.
    const QString command = words.value(0);
    if (command == QLatin1String("--list-stickers")) {
        args.kind = Kind::ListStickers;
        return args;
    }
    if (command != QLatin1String("export") && command != QLatin1String("batch")) {
        args.kind = Kind::Help;
        return args;
    }
    args.kind = command == QLatin1String("export") ? Kind::Export : Kind::Batch;
    for (OptionReader reader(words, args); !reader.done();) {
        const QString option = reader.next();
        if (readShared(option, reader, args)) {
            continue;
        }
        // The tests of kind make an option of the other command unknown here: "batch --number 1"
        // ends in the last branch as an unknown option.
        if (args.kind == Kind::Export && option == QLatin1String("--number")) {
            args.number = reader.value(option);
        } else if (args.kind == Kind::Export && option == QLatin1String("--avatar")) {
            args.avatarFile = reader.value(option);
        } else if (args.kind == Kind::Batch && readBatchOption(option, reader, args)) {
            continue;
        } else {
            // A leading dash marks a mistyped option; other words are stray arguments.
            args.error = option.startsWith(QLatin1Char('-')) ? cli::unknownOption(option)
                                                             : cli::unexpected(option);
        }
    }
    check(args);
    return args;
}

bool isCommandLine(int argc, char** argv) {
    // Looks at the raw arguments, so it can be asked before an application object exists.
    return argc > 1 && isCommandWord(argv[1]);
}

namespace {

int run(const CommandArgs& args) {
    switch (args.kind) {
    case CommandArgs::Kind::Help:
        std::fputs(qUtf8Printable(cli::help()), stdout);
        return kExitDone;
    case CommandArgs::Kind::ListStickers:
        return listStickers();
    case CommandArgs::Kind::Export:
        return runExport(args);
    case CommandArgs::Kind::Batch:
        return runBatch(args);
    }
    return kExitUsage;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    // No display is needed, whatever the session has.
    useParentConsole();
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set before it. The same goes for the message handler, which would otherwise miss the notes
    // of the start.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(onlySevere);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pelomir"));
    const CommandArgs args = CommandArgs::parse(QGuiApplication::arguments().mid(1));
    if (!args.error.isEmpty()) {
        std::fprintf(stderr, "pelomir: %s\n%s\n", qUtf8Printable(args.error),
                     qUtf8Printable(cli::usageHint()));
        return kExitUsage;
    }
    const int code = run(args);
    // Workers of a batch may still be ending: the window program's end, not a teardown
    // under them.
    restoreParentConsole();
    return endAfterWork(code);
}

} // namespace pelomir
