/*
 * Spreads picture decoding over a few threads that draw indexes from one shared counter. load ends
 * the former run, then starts a new Work and its workers; each result is queued to this object's
 * own thread, which sends ready if that Work is still the current one. Results come as they
 * finish, not in index order.
 */
#include "app/GalleryThumbnails.h"

#include "platform/imaging/PictureDecoder.h"

#include <algorithm>
#include <atomic>

namespace pelomir {

namespace {

std::atomic<int> g_decoded{0};

// Enough workers to fill the gallery at once without taking every core.
constexpr unsigned kMaxWorkers = 4;

} // namespace

struct GalleryThumbnails::Work {
    QStringList resources;
    int pixels = 0;
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
};

GalleryThumbnails::GalleryThumbnails(QObject* parent) : QObject(parent) {}

GalleryThumbnails::~GalleryThumbnails() {
    stop();
}

void GalleryThumbnails::load(const QStringList& resources, int pixels) {
    stop();
    auto work = std::make_shared<Work>();
    work->resources = resources;
    work->pixels = pixels;
    m_work = work;
    // hardware_concurrency may return 0, which becomes one core here. For 16 pictures, 8 cores
    // give 4 workers and 2 cores give 2.
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const auto count = std::min({kMaxWorkers, cores, unsigned(resources.size())});
    for (unsigned i = 0; i < count; ++i) {
        m_workers.emplace_back([this, work] {
            // The atomic next++ hands out each index once, so no two workers decode the same
            // picture.
            for (int index = work->next++; index < work->resources.size() && !work->stopped;
                 index = work->next++) {
                const QSize box(work->pixels, work->pixels);
                const DecodedPicture picture =
                    PictureDecoder::decodeFile(work->resources.at(index), box, DisplayMode::Fit);
                ++g_decoded;
                const QImage image = picture.ok() ? picture.image : QImage();
                // Queued to this object: dropped with it, and ignored once a newer load began.
                QMetaObject::invokeMethod(
                    this,
                    [this, work, index, image] {
                        if (work == m_work) {
                            Q_EMIT ready(index, image);
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

void GalleryThumbnails::stop() {
    if (m_work) {
        // Set before joining, so that a worker ends after the picture in hand instead of going on
        // through the list; the join still waits for that picture. The workers use this object, so
        // it may not go before they have ended.
        m_work->stopped = true;
    }
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

int GalleryThumbnails::decodedCount() {
    return g_decoded.load();
}

} // namespace pelomir
