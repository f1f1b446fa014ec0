#include "platform/os/SafeFileWriter.h"

#include "platform/os/LogCategories.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>

namespace pelomir {

namespace {

using fs::Error;

// A crashed save leaves its temporary file. One that a writer holds is never removed; this
// age spares as well the files of writers that take no hold (earlier versions of the
// program) and the moment on Windows between a writer's closing and its move.
constexpr qint64 kStaleSeconds = 60;
// Names tried after the one asked for; past that something is wrong.
constexpr int kMaxNumber = 10000;

// The step that failed, which picks the first half of the message. Create alone also marks the
// folder as unusable, whatever the error.
enum class Stage { Create, Write, Place };

// Plain words for the errors a user can act on, the system's text otherwise.
QString detailFor(const fs::Status& status) {
    switch (status.error) {
    case Error::NotFound:
        return QStringLiteral("文件夹不存在");
    case Error::NotFolder:
        return QStringLiteral("路径中有一项不是文件夹");
    case Error::Denied:
        return QStringLiteral("没有写入权限");
    case Error::ReadOnly:
        return QStringLiteral("磁盘是只读的");
    case Error::NameTooLong:
        return QStringLiteral("文件名太长");
    case Error::IsFolder:
        return QStringLiteral("目标是一个文件夹");
    case Error::TooBig:
        return QStringLiteral("文件太大");
    case Error::Device:
        return QStringLiteral("磁盘读写出错");
    case Error::Exists:
        return QStringLiteral("同名的文件太多");
    case Error::Gone:
        return QStringLiteral("临时文件被别的程序删掉了，请再试一次");
    default:
        return status.text;
    }
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Once the file is safe under its name: temporary files that a crash left beside it.
void removeLeftovers(const QString& path) {
    // With the clock at 1000 s, files last written before 940 s go. A save running in parallel has
    // written more recently and keeps its file.
    fs::TempFile::removeStale(folderOf(path), QDateTime::currentSecsSinceEpoch() - kStaleSeconds);
}

WriteOutcome failure(Stage stage, const fs::Status& status) {
    static const char* const stages[] = {"creating the temporary file", "writing",
                                         "placing the file"};
    qCWarning(logSave).noquote() << stages[int(stage)] << "failed: error" << int(status.error)
                                 << status.text;
    WriteOutcome outcome;
    outcome.folderUnusable = stage == Stage::Create || status.error == Error::NoSpace;
    if (status.error == Error::NoSpace) {
        outcome.reason = QStringLiteral("磁盘空间不足");
        return outcome;
    }
    switch (stage) {
    case Stage::Create:
        outcome.reason = QStringLiteral("无法创建文件");
        break;
    case Stage::Write:
        outcome.reason = QStringLiteral("写入失败");
        break;
    case Stage::Place:
        outcome.reason = QStringLiteral("无法保存为目标文件");
        break;
    }
    const QString detail = detailFor(status);
    if (!detail.isEmpty()) {
        outcome.reason += QStringLiteral("（") + detail + QStringLiteral("）");
    }
    return outcome;
}

} // namespace

QString SafeFileWriter::numberedName(const QString& path, int number) {
    if (number <= 1) {
        return path;
    }
    // Without a separator both searches give -1 and the name starts at 0. The start is needed so
    // that a dot in a folder is not taken for an ending: "a.b/c" with 2 becomes "a.b/c(2)", while
    // "x.tar.gz" becomes "x.tar(2).gz".
    const qsizetype nameStart =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= nameStart) { // no ending, or a name that only starts with a dot
        dot = path.size();
    }
    return path.left(dot) + QStringLiteral("(%1)").arg(number) + path.mid(dot);
}

fs::Status SafeFileWriter::writeAll(fs::TempFile& temp, const QByteArray& data) const {
    const char* at = data.constData();
    qint64 left = data.size();
    // A write may take only part of the bytes, so the rest is offered again. Empty data skips the
    // loop and leaves an empty file, which counts as success.
    while (left > 0) {
        qint64 n = 0;
        fs::Status status;
        if (m_hook) {
            // Cleared so that a hook that fails without setting errno gives Unknown and not the
            // error of some earlier call.
            errno = 0;
            n = m_hook(at, left);
            status = n < 0 ? fs::fromErrno(errno) : fs::Status{};
        } else {
            status = temp.write(at, left, n);
        }
        if (status.failed()) {
            return status;
        }
        // Zero bytes without an error would repeat forever, and more than was offered would move
        // the pointer past the data.
        if (n <= 0 || n > left) {
            return {Error::Unknown, {}};
        }
        at += n;
        left -= n;
    }
    return {};
}

std::optional<WriteOutcome> SafeFileWriter::writeTemp(fs::TempFile& temp, const QString& path,
                                                      const QByteArray& data) const {
    if (path.isEmpty()) {
        return WriteOutcome{false, QStringLiteral("没有指定文件名"), {}, false};
    }
    if (const fs::Status status = temp.create(folderOf(path)); status.failed()) {
        return failure(Stage::Create, status);
    }
    if (const fs::Status status = writeAll(temp, data); status.failed()) {
        return failure(Stage::Write, status);
    }
    if (const fs::Status status = temp.flushAndClose(); status.failed()) {
        return failure(Stage::Write, status);
    }
    return std::nullopt;
}

WriteOutcome SafeFileWriter::write(const QString& path, const QByteArray& data) const {
    fs::TempFile temp;
    if (std::optional<WriteOutcome> failed = writeTemp(temp, path, data)) {
        return *failed;
    }
    fs::Status placed;
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString name = numberedName(path, number);
        placed = temp.placeAs(name, m_placement);
        if (!placed.failed()) {
            removeLeftovers(name);
            return WriteOutcome{true, {}, name, false};
        }
        if (placed.error != Error::Exists) {
            break;
        }
    }
    return failure(Stage::Place, placed);
}

WriteOutcome SafeFileWriter::writeChosen(const QString& path, const QByteArray& data,
                                         const std::optional<fs::FileIdentity>& asked) const {
    if (QFileInfo(path).isDir()) {
        return writeOver(path, data); // which says it is a folder
    }
    if (asked) {
        const WriteOutcome over = writeOver(path, data, *asked);
        if (!over.nameTaken) {
            return over;
        }
    }
    return write(path, data);
}

WriteOutcome SafeFileWriter::writeOver(const QString& path, const QByteArray& data,
                                       const std::optional<fs::FileIdentity>& asked) const {
    if (!path.isEmpty() && QFileInfo(path).isDir()) { // the same answer on every system
        return failure(Stage::Place, {Error::IsFolder, {}});
    }
    fs::TempFile temp;
    if (std::optional<WriteOutcome> failed = writeTemp(temp, path, data)) {
        return *failed;
    }
    // As late as can be: another program may have written the name since it was asked about.
    if (asked && fs::identityOf(path) != *asked) {
        WriteOutcome taken;
        taken.nameTaken = true;
        return taken;
    }
    if (const fs::Status placed = temp.replace(path); placed.failed()) {
        return failure(Stage::Place, placed);
    }
    removeLeftovers(path);
    return WriteOutcome{true, {}, path, false};
}

} // namespace pelomir
