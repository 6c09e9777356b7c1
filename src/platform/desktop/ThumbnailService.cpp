#include "platform/desktop/ThumbnailService.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/UsableCores.h"
#include "platform/desktop/ThumbnailCache.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/SharedDecode.h"

#include <QtCore/QFile>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("ThumbnailService");

QImage ThumbnailServiceScaleToFit(const QImage& image, int maxEdge) {
    if (image.isNull() || (image.width() <= maxEdge && image.height() <= maxEdge)) return image;
    const QSize target = image.size().scaled(maxEdge, maxEdge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How long a thumbnail waits for the window's read of its file: that read
// is the user's, and the first thing to finish.
constexpr int kSharedWaitMs = 60000;

// The thumbnail from the copy of a window's read of the file (SharedDecode),
// when one is under way or just done and its copy is large enough; null
// otherwise.
QImage FromWindowsRead(const FolderItem& file, int edge, const std::atomic<bool>* stop) {
    const std::optional<imaging::SharedPicture> shared = imaging::SharedDecode::Take(file, kSharedWaitMs, stop);
    if (!shared) return QImage();
    const QSize copy = shared->image.size();
    const int needed = std::min(edge, std::max(shared->storedSize.width(), shared->storedSize.height()));
    if (std::max(copy.width(), copy.height()) < needed) return QImage();
    const int orientation = shared->orientation ? shared->orientation : imaging::ReadOrientation(file);
    return ApplyExifOrientation(ThumbnailServiceScaleToFit(shared->image, edge), orientation);
}

// The thumbnail from a window's read of the file (FromWindowsRead), else
// from a decode of its own; a window's read of the file announced while
// that decode runs ends it, and the thumbnail is taken from the read's copy:
// the file is decoded once, whichever of the two began first.
QImage DecodedOnce(const FolderItem& file, int edge, const std::atomic<bool>* stop) {
    for (;;) {
        const imaging::SharedDecode::OwnDecode own(file);
        QImage made = FromWindowsRead(file, edge, stop);
        if (!made.isNull()) return made;
        made = MakeThumbnailImage(file, edge, imaging::DecodeStop(stop, own.GiveWay()));
        if (!made.isNull() || !own.GaveWay() || stop->load(std::memory_order_relaxed)) return made;
    }
}

// Our own cache files are never thumbnailed into the cache.
bool InsideCache(const FolderItem& file) {
    return file.PathBytes().startsWith(QFile::encodeName(ThumbnailCache::CacheRoot()) + '/');
}

} // namespace

struct ThumbnailService::Pool {
    struct Job {
        int64_t id;
        FolderItem file;
        int maxEdge;
        Callback callback;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::vector<std::thread> threads;
    int64_t nextId = 0;
    bool stopping = false;
    // Set with stopping: the thumbnails being made end early.
    std::atomic<bool> halting{false};

    // A pool thread: takes jobs until the pool stops.
    void Run(const ThumbnailService& service);
};

ThumbnailService::ThumbnailService() : ThumbnailService(Options{}) {}

ThumbnailService::ThumbnailService(Options options) : options_(options), pool_(std::make_unique<Pool>()) {
    int n = options_.threads;
    if (n <= 0) n = std::clamp(UsableCores(), 1, 8);
    pool_->threads.reserve(size_t(n));
    for (int i = 0; i < n; ++i) pool_->threads.push_back(StartBackgroundThread("kavio-thumbs", [this] { pool_->Run(*this); }));
}

ThumbnailService::~ThumbnailService() { Shutdown(); }

ThumbnailService& ThumbnailService::Shared() {
    static ThumbnailService service;
    return service;
}

int64_t ThumbnailService::Request(const FolderItem& file, int maxEdge, Callback callback) {
    int64_t id;
    bool refused = false;
    {
        std::lock_guard lock(pool_->mutex);
        id = pool_->nextId++;
        if (pool_->stopping || pool_->queue.size() >= options_.maxQueued) {
            refused = true;
        } else {
            pool_->queue.push_back(Pool::Job{id, file, maxEdge, std::move(callback)});
        }
    }
    if (refused) {
        if (callback) callback(id, QImage());
        return id;
    }
    pool_->wake.notify_one();
    return id;
}

bool ThumbnailService::Cancel(int64_t requestId) {
    Callback callback;
    {
        std::lock_guard lock(pool_->mutex);
        auto& queue = pool_->queue;
        const auto it = std::find_if(queue.begin(), queue.end(), [&](const Pool::Job& j) { return j.id == requestId; });
        if (it == queue.end()) return false;
        callback = std::move(it->callback);
        queue.erase(it);
    }
    if (callback) callback(requestId, QImage());
    return true;
}

QImage ThumbnailService::Make(const FolderItem& file, int maxEdge, int timeoutMs) {
    struct Result {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QImage image;
    };
    auto result = std::make_shared<Result>();
    const int64_t id = Request(file, maxEdge, [result](int64_t, const QImage& image) {
        std::lock_guard lock(result->mutex);
        result->image = image;
        result->finished = true;
        result->done.notify_all();
    });
    std::unique_lock lock(result->mutex);
    if (!result->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return result->finished; })) {
        lock.unlock();
        Cancel(id);
        return QImage();
    }
    return result->image;
}

QImage ThumbnailService::MakeNow(const FolderItem& file, int maxEdge) const {
    if (maxEdge < 1 || file.IsNull()) return QImage();
    const std::atomic<bool>* stop = &pool_->halting;
    if (!options_.useCache) return DecodedOnce(file, maxEdge, stop);
    ThumbnailCache::SourceFacts facts = ThumbnailCache::FactsOf(file);
    if (!facts.ok) return QImage(); // missing, or no plain file
    if (InsideCache(file)) return MakeThumbnailImage(file, maxEdge, stop);
    const int sizeClass = ThumbnailCache::SizeClassFor(maxEdge);
    if (sizeClass) {
        const QImage cached = ThumbnailCache::Lookup(facts, sizeClass);
        if (!cached.isNull()) return ThumbnailServiceScaleToFit(cached, maxEdge);
    }
    if (ThumbnailCache::IsKnownFailure(facts)) return QImage();
    // Made at the class size, so that every later request of the class,
    // ours or another program's, is served from the cache.
    const int edge = sizeClass ? sizeClass : maxEdge;
    const QImage made = DecodedOnce(file, edge, stop);
    // Stopped, not failed: nothing is remembered of the file.
    if (stop->load(std::memory_order_relaxed)) return QImage();
    if (made.isNull()) {
        ThumbnailCache::StoreFailure(facts);
        return made;
    }
    if (sizeClass) ThumbnailCache::Store(facts, made, sizeClass);
    return ThumbnailServiceScaleToFit(made, maxEdge);
}

void ThumbnailService::Pool::Run(const ThumbnailService& service) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return; // stopping
            job = std::move(queue.front());
            queue.pop_front();
        }
        QImage image;
        try {
            image = service.MakeNow(job.file, job.maxEdge);
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, QStringLiteral("no thumbnail of ") + job.file.NativePath() + QStringLiteral(": ") +
                                          QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ErrMng::LogError(kSender, QStringLiteral("no thumbnail of ") + job.file.NativePath() +
                                          QStringLiteral(": an unknown exception"));
        }
        if (!job.callback) continue;
        // A callback must not take the pool thread down.
        try {
            job.callback(job.id, image);
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, QStringLiteral("a thumbnail callback raised: ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ErrMng::LogError(kSender, QStringLiteral("a thumbnail callback raised an unknown exception"));
        }
    }
}

void ThumbnailService::Stop() {
    std::deque<Pool::Job> dropped;
    {
        std::lock_guard lock(pool_->mutex);
        pool_->stopping = true;
        pool_->halting = true;
        dropped.swap(pool_->queue);
    }
    pool_->wake.notify_all();
    for (Pool::Job& job : dropped) {
        if (job.callback) job.callback(job.id, QImage());
    }
}

void ThumbnailService::Shutdown() {
    Stop();
    // The threads are the owner's (the object that made the service) alone.
    for (std::thread& t : pool_->threads) {
        if (t.joinable()) t.join();
    }
    pool_->threads.clear();
}

size_t ThumbnailService::PendingCount() const {
    std::lock_guard lock(pool_->mutex);
    return pool_->queue.size();
}

} // namespace kavio
