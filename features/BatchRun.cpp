/*
 * Runs a batch on a few background workers that pull indexes from one shared list. start()
 * launches them; each loops through Shared::take(), does a number with makeOne() and hands the
 * item back through the courier, so that m_items and m_workers need no lock. Workers hold the
 * shared state, the courier and the job's settings themselves and can outlive the BatchRun. The
 * last workerEnded() settles the items left over and emits finished().
 */
#include "features/BatchRun.h"

#include "features/BackgroundWork.h"
#include "features/Messages.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

namespace pelomir {

// What the workers share: the numbers still to take and the throttle.
struct BatchRun::Shared {
    explicit Shared(int capMs) : throttle(capMs) {}

    std::mutex mutex;
    QStringList numbers;
    int next = 0;
    FetchThrottle throttle;

    // The next number's index, or -1 once none is left or the batch is cancelled.
    int take() {
        // Reading and raising next under one lock gives each index to one worker. Cancelling is
        // checked here too, so a worker between two numbers takes no other.
        const std::lock_guard lock(mutex);
        if (throttle.cancelled() || next >= numbers.size()) {
            return -1;
        }
        return next++;
    }
};

namespace {

BatchItem itemOf(const QString& number, BatchItem::State state) {
    BatchItem item;
    item.number = number;
    item.state = state;
    return item;
}

struct WorkerJob {
    std::shared_ptr<const BatchDesign> design;
    BatchOptions options;
    SafeFileWriter writer;
};

BatchItem makeOne(const WorkerJob& job, FetchThrottle& throttle, const QString& number) {
    BatchItem item = itemOf(number, BatchItem::State::Failed);
    const FetchedAvatar fetched =
        fetchLargestAvatar(number, job.options.http, throttle, job.options.host);
    if (!fetched.picture) {
        // No picture and no problem text means that the fetch was cancelled; with a text the item
        // stays Failed.
        item.state = fetched.problem.isEmpty() ? BatchItem::State::Cancelled : item.state;
        item.problem = fetched.problem;
        item.outcome = fetched.outcome;
        item.status = fetched.status;
        return item;
    }
    item.small = fetched.small;
    const QByteArray bytes = job.design->render(fetched.picture, job.options.output);
    if (bytes.isEmpty()) {
        item.problem = messages::PictureNotMade;
        return item;
    }
    const QString path =
        QDir(job.options.folder).filePath(number + QLatin1Char('.') + job.options.output.suffix());
    const WriteOutcome outcome = job.writer.write(QDir::toNativeSeparators(path), bytes);
    item.state = outcome.ok ? BatchItem::State::Written : BatchItem::State::Failed;
    // The path comes from the writer, not from the one asked for, since a name already taken leads
    // to another file name.
    item.path = outcome.path;
    item.problem = outcome.reason;
    return item;
}

} // namespace

BatchRun::BatchRun(const AvatarDocument& design, const QStringList& numbers, BatchOptions options)
    : m_design(std::make_shared<const BatchDesign>(design)), m_options(std::move(options)),
      m_shared(std::make_shared<Shared>(m_options.pauseCapMs)), m_courier(ResultCourier::to(this)) {
    m_shared->numbers = numbers;
    // Items and shared numbers stand in the same order, so one index serves for both.
    for (const QString& number : numbers) {
        m_items.push_back(itemOf(number, BatchItem::State::Waiting));
    }
    // The program's end stops the transfers, so that nothing waits for them.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &BatchRun::cancel);
}

BatchRun::~BatchRun() {
    // Cancelled first, so that the workers wind down; after forget() none of their results reaches
    // this object.
    m_shared->throttle.cancel();
    m_courier->forget();
}

int BatchRun::count(BatchItem::State state) const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [state](const BatchItem& item) { return item.state == state; }));
}

int BatchRun::ended() const {
    return int(m_items.size()) - count(BatchItem::State::Waiting) -
           count(BatchItem::State::Working);
}

void BatchRun::start() {
    // A batch cancelled before its start never runs, and finished() does not come for it.
    if (m_running || m_cancelled) {
        return;
    }
    m_running = true;
    m_workers = std::clamp(m_options.jobs, 1, BatchOptions::kMaxJobs);
    // No more workers than numbers, but at least one, so that an empty list still ends with
    // finished(). With jobs at 9 and 3 numbers, 9 becomes 4 and then 3.
    m_workers = std::min(m_workers, std::max(1, int(m_items.size())));
    const WorkerJob job{m_design, m_options, m_writer};
    for (int i = 0; i < m_workers; ++i) {
        // Finished on the program's end: a file being written is not lost.
        runInBackground(
            [this, job, shared = m_shared, courier = m_courier] {
                for (int index = shared->take(); index >= 0; index = shared->take()) {
                    // Read without the lock: the list is filled in the constructor and not changed
                    // afterwards.
                    const QString number = shared->numbers[index];
                    const BatchItem working = itemOf(number, BatchItem::State::Working);
                    // The worker itself does not touch this; it is used only inside what the
                    // courier delivers, which is dropped once the object is gone.
                    courier->deliver([this, index, working] { changed(index, working); });
                    const BatchItem item = makeOne(job, shared->throttle, number);
                    courier->deliver([this, index, item] { changed(index, item); });
                }
                courier->deliver([this] { workerEnded(); });
            },
            Ending::Finish);
    }
}

void BatchRun::cancel() {
    if (m_cancelled) {
        return;
    }
    m_cancelled = true;
    m_shared->throttle.cancel();
}

void BatchRun::changed(int index, const BatchItem& item) {
    m_items[size_t(index)] = item;
    Q_EMIT itemChanged(index);
}

void BatchRun::workerEnded() {
    // Each worker reports once, after its last item, so the count reaches 0 when the last one has
    // ended.
    if (--m_workers > 0) {
        return;
    }
    m_running = false;
    // After a cancel, the numbers that no worker took are still Waiting; they are marked here,
    // before finished(), so that a listener finds every item ended.
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].state == BatchItem::State::Waiting ||
            m_items[i].state == BatchItem::State::Working) {
            m_items[i].state = BatchItem::State::Cancelled;
            Q_EMIT itemChanged(int(i));
        }
    }
    Q_EMIT finished();
}

} // namespace pelomir
