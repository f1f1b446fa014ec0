#include "features/ImportHandler.h"

#include "features/ControlNames.h"
#include "features/Messages.h"
#include "features/PictureIntake.h"
#include "features/PictureSource.h"
#include "platform/os/BoundedFileReader.h"
#include "platform/os/FreedMemory.h"
#include "platform/os/PropertyIds.h"
#include "platform/os/RunTime.h"
#include "platform/skin/SkinPicture.h"

#include <QFileInfo>
#include <atomic>
#include <mutex>
#include <thread>

namespace pelomir {

// What the worker needs: it reads nothing of the window.
struct ImportJob {
    QString path; // empty for data
    QByteArray bytes;
    bool cutOff = false;
    SkinPicture::BoxDecode decode;
};

struct ImportResult {
    ShownPicture shown;
    QString problem; // the file could not be read, or the data is no picture
};

// The handler, for as long as it is there to take a result.
struct ImportHandler::Courier {
    std::mutex mutex;
    ImportHandler* handler = nullptr;
};

namespace {

std::atomic<int> g_workers{0};

QString readFailure(const QString& path, BoundedFileReader::Outcome outcome) {
    using Outcome = BoundedFileReader::Outcome;
    switch (outcome) {
    case Outcome::Ok:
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

ImportResult readFile(const ImportJob& job) {
    const QString& path = job.path;
    const QFileInfo info(path);
    if (info.isDir()) {
        return {{}, messages::fileIsFolder(path)};
    }
    // Devices, pipes and sockets are never read: a pipe blocks until someone writes to it,
    // and /dev/zero never ends.
    if (info.exists() && !info.isFile()) {
        return {{}, messages::fileNotShown(path, DecodedPicture::Status::NotAPicture)};
    }
    // Decoded as it is read; its first bytes must name a picture format before the rest is.
    BoundedFileReader::Outcome outcome = BoundedFileReader::Outcome::Ok;
    ShownPicture shown = job.decode.decodeFile(path, kMaxPictureBytes, &outcome);
    if (outcome != BoundedFileReader::Outcome::Ok) {
        return {{}, readFailure(path, outcome)};
    }
    return {std::move(shown), {}};
}

// Runs on the worker.
ImportResult run(const ImportJob& job) {
    if (!job.path.isEmpty()) {
        return readFile(job);
    }
    // Data that names no picture format is no picture, however large.
    using Status = DecodedPicture::Status;
    if (!isPictureHead(job.bytes)) {
        return {{}, messages::dataNotShown(Status::NotAPicture)};
    }
    if (job.cutOff || job.bytes.size() > kMaxPictureBytes) {
        return {{}, messages::dataNotShown(Status::TooLarge)};
    }
    return {job.decode.decode(job.bytes), {}};
}

} // namespace

ImportHandler::ImportHandler(RunTime& runTime)
    : m_runTime(runTime), m_hold(runTime), m_courier(std::make_shared<Courier>()) {
    m_courier->handler = this;
}

ImportHandler::~ImportHandler() {
    const std::lock_guard lock(m_courier->mutex);
    m_courier->handler = nullptr; // a worker still decoding drops its result
}

int ImportHandler::workersRunning() {
    return g_workers.load();
}

bool ImportHandler::importPicture(const QString& box) {
    if (busy() || !m_runTime.fileDialogOpen(names::FileDialog)) {
        return false;
    }
    const QString path = m_runTime.readProperty(names::FileDialog, prop::DialogFileName).toString();
    return loadFile(box, path);
}

bool ImportHandler::loadFile(const QString& box, const QString& path) {
    if (busy()) {
        return false;
    }
    m_path = path;
    start(box, {path, {}, false, m_runTime.control<SkinPicture>(box)->boxDecode()});
    return true;
}

bool ImportHandler::take(const QString& box, const PictureSource& source) {
    switch (source.kind) {
    case PictureSource::Kind::None:
    case PictureSource::Kind::NoAnswer:
        return false;
    case PictureSource::Kind::File:
        return loadFile(box, source.path);
    case PictureSource::Kind::Data:
        break;
    }
    if (busy()) {
        return false;
    }
    m_path.clear();
    const SkinPicture::BoxDecode decode = m_runTime.control<SkinPicture>(box)->boxDecode();
    start(box, {{}, source.bytes, source.cutOff, decode});
    return true;
}

void ImportHandler::start(const QString& box, ImportJob job) {
    m_box = box;
    m_hold.begin({});
    ++g_workers;
    std::thread([courier = m_courier, job = std::move(job)]() mutable {
        {
            const ImportJob mine = std::move(job); // gone before the worker counts as ended
            ImportResult result = run(mine);
            const std::lock_guard lock(courier->mutex);
            if (ImportHandler* handler = courier->handler) {
                QMetaObject::invokeMethod(
                    handler, [handler, result = std::move(result)] { handler->finish(result); });
            }
        }
        returnFreedMemory();
        --g_workers;
    }).detach();
}

void ImportHandler::finish(const ImportResult& result) {
    m_hold.end();
    QString problem = result.problem;
    if (problem.isEmpty()) {
        auto* box = m_runTime.control<SkinPicture>(m_box);
        const DecodedPicture::Status status = box->showDecoded(result.shown);
        if (status != DecodedPicture::Status::Ok) {
            problem = m_path.isEmpty() ? messages::dataNotShown(status)
                                       : messages::fileNotShown(m_path, status);
        }
    }
    if (!problem.isEmpty()) {
        m_runTime.messageBox(problem, mb::IconWarning, messages::ImportFailedTitle);
    }
    Q_EMIT finished(problem.isEmpty());
}

} // namespace pelomir
