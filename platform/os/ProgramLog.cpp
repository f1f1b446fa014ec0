#include "platform/os/ProgramLog.h"

#include "platform/os/LogFile.h"
#include "platform/os/StateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace pelomir {

namespace {

constexpr qsizetype kRememberedLines = 50;

struct LogState {
    std::mutex mutex;
    std::unique_ptr<LogFile> file;
    std::deque<QString> recent;
    bool verbose = false;
    std::FILE* console = stderr;
    bool installed = false;
    QtMessageHandler previous = nullptr;
};

// Never destroyed: a worker may still log while the program ends.
LogState& state() {
    static LogState* const s = new LogState;
    return *s;
}

const char* levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        break;
    }
    return "fatal";
}

bool ours(const QMessageLogContext& context) {
    return context.category && std::strncmp(context.category, "pelomir.", 8) == 0;
}

QString lineOf(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QStringLiteral(" / ")).remove(QLatin1Char('\r'));
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' +
           QLatin1String(levelOf(type)) + u' ' + QLatin1String(context.category) +
           QStringLiteral(": ") + withoutSecrets(flat);
}

void keep(LogState& s, const QString& line) {
    if (s.file) {
        s.file->append(line.toUtf8());
    }
    s.recent.push_back(line);
    while (qsizetype(s.recent.size()) > kRememberedLines) {
        s.recent.pop_front();
    }
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static thread_local bool inside = false; // a warning while writing the log is dropped
    LogState& s = state();
    if (inside) {
        return;
    }
    inside = true;
    if (ours(context)) {
        const QString line = lineOf(type, context, text);
        const std::lock_guard lock(s.mutex);
        if (type != QtDebugMsg && type != QtInfoMsg) {
            keep(s, line);
        }
        if (s.verbose && s.console) {
            std::fprintf(s.console, "%s\n", line.toLocal8Bit().constData());
            std::fflush(s.console);
        }
    } else if (s.previous) {
        s.previous(type, context, text);
    }
    inside = false;
}

} // namespace

void installLog(const LogSetup& setup) {
    LogState& s = state();
    {
        const std::lock_guard lock(s.mutex);
        s.file = setup.folder.isEmpty()
                     ? nullptr
                     : std::make_unique<LogFile>(
                           QDir(setup.folder).filePath(QStringLiteral("pelomir.log")));
        s.verbose = setup.verbose;
        s.console = setup.console;
        s.recent.clear();
    }
    QLoggingCategory::setFilterRules(setup.verbose ? QStringLiteral("pelomir.*=true") : QString());
    if (!s.installed) {
        s.installed = true;
        s.previous = qInstallMessageHandler(handle);
    }
}

void removeLog() {
    LogState& s = state();
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.installed = false;
    }
    QLoggingCategory::setFilterRules(QString());
    const std::lock_guard lock(s.mutex);
    s.file.reset();
    s.verbose = false;
    s.console = stderr;
}

void startProgramLog(int& argc, char** argv) {
    bool verbose = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    if (kept < argc) {
        argv[kept] = nullptr;
        argc = kept;
    }
    installLog({stateFolder(), verbose});
}

QString logFilePath() {
    LogState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.file ? QDir::toNativeSeparators(s.file->path()) : QString();
}

QStringList recentLogLines(int count) {
    LogState& s = state();
    const std::lock_guard lock(s.mutex);
    QStringList lines;
    const qsizetype first = std::max<qsizetype>(0, qsizetype(s.recent.size()) - count);
    for (auto it = s.recent.begin() + first; it != s.recent.end(); ++it) {
        lines.append(*it);
    }
    return lines;
}

QString withoutSecrets(const QString& line) {
    // "scheme://user:password@host", and "user:password@host" as a proxy may be written.
    static const QRegularExpression inAddress(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^\\s/\"'<>]+@"));
    static const QRegularExpression bare(
        QStringLiteral("(^|[\\s\"'=(<,;])[^\\s/\"'<>=:@]+:[^\\s/\"'<>]+@"));
    static const QRegularExpression authorization(
        QStringLiteral("((?:proxy-)?authorization\\s*[:=]\\s*)[^\\r\\n]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString cleaned = line;
    cleaned.replace(inAddress, QStringLiteral("\\1"));
    cleaned.replace(bare, QStringLiteral("\\1"));
    cleaned.replace(authorization, QStringLiteral("\\1…"));
    return cleaned;
}

} // namespace pelomir
