#pragma once

#include "features/AvatarFetch.h"
#include "features/BatchDesign.h"
#include "platform/os/SafeFileWriter.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace pelomir {

class ResultCourier;

struct BatchOptions {
    static constexpr int kMaxJobs = 4;

    BatchOutput output;
    QString folder;
    int jobs = kMaxJobs; // transfers at once, 1 to kMaxJobs
    HttpOptions http;
    QByteArray host = avatar::kHost;
    int pauseCapMs = FetchThrottle::kDefaultCapMs;
};

// One number's part of a batch.
struct BatchItem {
    enum class State { Waiting, Working, Written, Failed, Cancelled };

    QString number;
    State state = State::Waiting;
    QString path;       // the file written
    QString problem;    // why it failed, for the user
    bool small = false; // written from the download-sized avatar
    // How its download failed, if it did (see FetchedAvatar).
    HttpOutcome outcome = HttpOutcome::Ok;
    int status = 0;
};

// Makes the design for many QQ numbers: fetches each one's avatar, puts it under the design
// and writes <number>.png (or .jpg) into the folder, never replacing a file (the "(2)" rule).
// Up to jobs numbers at once, each on a worker, so the thread that started it stays live; a
// failed number never stops the rest. Its items change on this thread (itemChanged), and
// finished() comes once every worker has ended.
class BatchRun : public QObject {
    Q_OBJECT
public:
    BatchRun(const AvatarDocument& design, const QStringList& numbers, BatchOptions options);
    ~BatchRun() override;

    void start();
    // Stops at once: transfers end, waits end, and no further file is begun; a file being
    // written is finished whole. The numbers not done are Cancelled.
    void cancel();

    const std::vector<BatchItem>& items() const { return m_items; }
    int count(BatchItem::State state) const;
    // Written, failed or cancelled.
    int ended() const;
    bool running() const { return m_running; }
    bool cancelled() const { return m_cancelled; }

    SafeFileWriter& writer() { return m_writer; }

Q_SIGNALS:
    void itemChanged(int index);
    void finished();

private:
    struct Shared;

    void changed(int index, const BatchItem& item);
    void workerEnded();

    std::shared_ptr<const BatchDesign> m_design;
    BatchOptions m_options;
    std::vector<BatchItem> m_items;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<ResultCourier> m_courier;
    SafeFileWriter m_writer;
    int m_workers = 0;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace pelomir
