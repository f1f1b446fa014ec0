#include "features/ImportHandler.h"

#include "features/BackgroundWork.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "features/WrittenNotice.h"
#include "platform/imaging/PictureSignature.h"
#include "platform/os/BoundedFileReader.h"
#include "platform/os/FreedMemory.h"
#include "platform/ui/Prompts.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <mutex>

namespace pelomir {

// What the worker needs: it reads nothing of the window.
struct ImportJob {
    QString path;           // empty for data
    QStringList candidates; // a list's files, path the first: the first picture among them
    QByteArray bytes;
    bool cutOff = false;
    qint64 maxBytes = kMaxPictureBytes;
};

struct ImportResult {
    HeldDecode decoded;
    QString problem; // the file could not be read, or the data is no picture
    QString path;    // the file read, empty for data
};

// The handler, for as long as it is there to take a result.
struct ImportHandler::Courier {
    // Held while the worker tests handler and posts to it, and while the destructor clears it, so
    // the handler cannot go between the test and the post.
    std::mutex mutex;
    ImportHandler* handler = nullptr;
};

namespace {

std::atomic<int> g_workers{0};

QString readFailure(const QString& path, BoundedFileReader::Outcome outcome) {
    using Outcome = BoundedFileReader::Outcome;
    switch (outcome) {
    case Outcome::Ok:
    // Unreadable takes the general text at the end; readFile() does not call this for Ok.
    case Outcome::Unreadable:
        break;
    case Outcome::Empty:
        return messages::fileEmpty(path);
    case Outcome::Refused:
        return messages::fileNotShown(path, DecodedPicture::Status::NotAPicture);
    case Outcome::TooLarge:
        return messages::fileNotShown(path, DecodedPicture::Status::TooLarge);
    }
    return messages::fileUnreadable(path);
}

// Of a list's files, the first whose first bytes name a picture, else the first.
QString chosenFile(const ImportJob& job) {
    if (job.candidates.size() > 1) {
        for (const QString& candidate : job.candidates) {
            if (isPictureFile(candidate)) {
                return candidate;
            }
        }
    }
    return job.path;
}

ImportResult readFileAt(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return {{}, messages::fileIsFolder(path), path};
    }
    // Devices, pipes and sockets are never read: a pipe blocks until someone writes to it,
    // and /dev/zero never ends.
    if (info.exists() && !info.isFile()) {
        return {{}, messages::fileNotShown(path, DecodedPicture::Status::NotAPicture), path};
    }
    // Decoded as it is read; its first bytes must name a picture format before the rest is.
    BoundedFileReader::Outcome outcome = BoundedFileReader::Outcome::Ok;
    HeldDecode decoded = holdFile(path, maxBytes, &outcome);
    if (outcome != BoundedFileReader::Outcome::Ok) {
        return {{}, readFailure(path, outcome), path};
    }
    return {std::move(decoded), {}, path};
}

// Runs on the worker.
ImportResult run(const ImportJob& job) {
    if (!job.path.isEmpty()) {
        return readFileAt(chosenFile(job), job.maxBytes);
    }
    // Data that names no picture format is no picture, however large.
    using Status = DecodedPicture::Status;
    if (!isPictureHead(job.bytes)) {
        return {{}, messages::dataNotShown(Status::NotAPicture), {}};
    }
    if (job.cutOff || job.bytes.size() > job.maxBytes) {
        return {{}, messages::dataNotShown(Status::TooLarge), {}};
    }
    return {holdPicture(job.bytes), {}, {}};
}

} // namespace

HeldDecode readPictureFile(const QString& path, QString* problem) {
    ImportResult result = readFileAt(path, kMaxPictureBytes);
    if (result.problem.isEmpty() && !result.decoded.ok()) {
        result.problem = messages::fileNotShown(path, result.decoded.status);
    }
    *problem = result.problem;
    return result.decoded;
}

ImportHandler::ImportHandler(Prompts& prompts)
    : m_prompts(prompts), m_courier(std::make_shared<Courier>()), m_byteLimit(kMaxPictureBytes) {
    m_courier->handler = this;
}

ImportHandler::~ImportHandler() {
    // The wait here is short: the worker decodes before it takes the lock and holds it only to
    // post.
    const std::lock_guard lock(m_courier->mutex);
    m_courier->handler = nullptr; // a worker still decoding drops its result
}

int ImportHandler::workersRunning() {
    return g_workers.load();
}

FileRequest ImportHandler::fileRequest(Layer layer) const {
    FileRequest request;
    request.name = QStringLiteral("通用对话框1");
    request.title = layer == Layer::Icon ? messages::OpenIconTitle : messages::OpenPictureTitle;
    request.nameFilters = {messages::PictureFilesFilter, messages::AllFilesFilter};
    request.mustExist = true;
    if (m_lastFile.isEmpty()) {
        request.directory =
            folderOrHome(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    } else {
        const QFileInfo last(m_lastFile);
        request.directory = last.absolutePath();
        request.fileName = last.fileName();
    }
    return request;
}

bool ImportHandler::importPicture(Layer layer) {
    if (busy()) {
        return false;
    }
    const std::optional<QString> path = m_prompts.openFile(fileRequest(layer));
    if (!path) {
        return false;
    }
    m_lastFile = *path;
    return loadFile(layer, *path);
}

bool ImportHandler::loadFile(Layer layer, const QString& path) {
    if (busy()) {
        return false;
    }
    m_path = path;
    start(layer, {path, {}, {}, false, m_byteLimit});
    return true;
}

bool ImportHandler::take(Layer layer, const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::None:
    case PictureSource::Kind::NoAnswer:
    case PictureSource::Kind::Address: // fetched by the download, not read here
        return false;
    case PictureSource::Kind::File:
        if (busy()) {
            return false;
        }
        m_path = source.path;
        start(layer, {source.path, source.candidates, {}, false, m_byteLimit});
        return true;
    case PictureSource::Kind::Data:
        break;
    }
    if (busy()) {
        return false;
    }
    m_path.clear();
    start(layer, {{}, {}, source.bytes, source.cutOff, m_byteLimit});
    return true;
}

void ImportHandler::start(Layer layer, ImportJob job) {
    m_layer = layer;
    setBusy(true);
    ++g_workers;
    const unsigned generation = ++m_generation;
    runInBackground([courier = m_courier, generation, job = std::move(job)]() mutable {
        {
            const ImportJob mine = std::move(job); // gone before the worker counts as ended
            ImportResult result = run(mine);
            const std::lock_guard lock(courier->mutex);
            if (ImportHandler* handler = courier->handler) {
                QMetaObject::invokeMethod(handler,
                                          [handler, generation, result = std::move(result)] {
                                              handler->finish(generation, result);
                                          });
            }
        }
        returnFreedMemory();
        --g_workers;
    });
}

void ImportHandler::cancel() {
    if (!m_busy) {
        return;
    }
    ++m_generation;
    setBusy(false);
    Q_EMIT cancelled();
    Q_EMIT finished(false);
}

void ImportHandler::finish(unsigned generation, const ImportResult& result) {
    if (generation != m_generation) {
        return; // cancelled, and ended, already
    }
    if (!result.path.isEmpty()) {
        m_path = result.path; // the one chosen of a list
    }
    setBusy(false);
    QString problem = result.problem;
    if (problem.isEmpty() && !result.decoded.ok()) {
        const DecodedPicture::Status status = result.decoded.status;
        problem = m_path.isEmpty() ? messages::dataNotShown(status)
                                   : messages::fileNotShown(m_path, status);
    }
    if (!problem.isEmpty()) {
        m_prompts.message(problem, MessageKind::Failure, messages::ImportFailedTitle);
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT imported(m_layer, result.decoded.picture);
    Q_EMIT finished(true);
}

void ImportHandler::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        Q_EMIT busyChanged(busy);
    }
}

} // namespace pelomir
