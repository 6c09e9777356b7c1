/*
 * Turns a thumbnail library that answers by callback into a call that blocks until the picture is
 * there. KavioGCDFire enters a numbered request, starts the library and sleeps;
 * KavioGCPGlobalCallback stores the image under that number and wakes it. One mutex guards the
 * tables both sides share. InitKavioGCDMng has to run before the first request, which otherwise
 * throws.
 */
#include "model/previews/KavioGCDMng.h"

#include "core/errors/ErrMng.h"
#include "platform/desktop/ThumbnailService.h"
#include "runtime/RuntimeException.h"
#include "tasks/AppQuitLocker.h"

#include <QtCore/QSize>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace kavio::KavioGCDMng {

namespace {

// Our thumbnail service as the library: one pool request per bridge request.
class ServiceLibrary : public ThumbnailLibrary {
public:
    void bgQLThumbnailImageCreateWithCb(const FolderItem& file, int width, int height, int64_t id) override {
        // The service takes one edge length, so the image can exceed the smaller side: for 200 by
        // 100 it is asked for 200, and a square 200 by 200 result is scaled to 100 by 100. Smaller
        // images are not enlarged.
        const int maxEdge = std::max(width, height);
        ThumbnailService::Shared().Request(file, maxEdge, [id, width, height](int64_t, const QImage& image) {
            QImage fitted = image;
            if (!fitted.isNull() && (fitted.width() > width || fitted.height() > height)) {
                fitted = fitted.scaled(QSize(width, height), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            // A null image is passed on too, so that the waiter wakes at once and does not sleep
            // out its limit.
            KavioGCPGlobalCallback(id, fitted);
        });
    }
};

struct Tables {
    std::mutex sem; // guards everything below
    std::condition_variable delivered;
    bool initialised = false;
    int64_t reqCount = 0;
    // An entry's presence marks its request as still waiting.
    std::map<int64_t, std::thread::id> reqThread;
    std::map<int64_t, QImage> reqResult;
    std::shared_ptr<ThumbnailLibrary> library;
    int waitLimitMs = 30000;
};

Tables& T() {
    static Tables tables;
    return tables;
}

} // namespace

void InitKavioGCDMng() {
    std::lock_guard lock(T().sem);
    T().initialised = true;
}

bool IsInitialised() {
    std::lock_guard lock(T().sem);
    return T().initialised;
}

void SetLibrary(std::shared_ptr<ThumbnailLibrary> library) {
    std::lock_guard lock(T().sem);
    T().library = std::move(library);
}

void SetWaitLimitMs(int ms) {
    std::lock_guard lock(T().sem);
    // A negative limit becomes 0, with which a request looks for its result once and does not
    // sleep.
    T().waitLimitMs = std::max(0, ms);
}

int WaitLimitMs() {
    std::lock_guard lock(T().sem);
    return T().waitLimitMs;
}

int64_t ReqCount() {
    std::lock_guard lock(T().sem);
    return T().reqCount;
}

size_t PendingThreadEntries() {
    std::lock_guard lock(T().sem);
    return T().reqThread.size();
}

size_t PendingResultEntries() {
    std::lock_guard lock(T().sem);
    return T().reqResult.size();
}

QImage KavioGCDFire(const FolderItem& file, int width, int height) {
    Tables& t = T();
    int64_t n;
    std::shared_ptr<ThumbnailLibrary> library;
    int limitMs;
    {
        std::lock_guard lock(t.sem);
        if (!t.initialised) throw NilObjectException(QStringLiteral("KavioGCDMng is not initialised"));
        // Numbers are not reused, so a late callback cannot deliver to a newer request.
        n = t.reqCount++;
        // Entered before the library is called, because a callback for an unknown number is
        // dropped.
        t.reqThread[n] = std::this_thread::get_id();
        library = t.library;
        limitMs = t.waitLimitMs;
    }
    if (!library) {
        static const auto service = std::make_shared<ServiceLibrary>();
        library = service;
    }
    const auto forget = [&t, n] {
        std::lock_guard lock(t.sem);
        t.reqThread.erase(n);
        t.reqResult.erase(n);
    };
    // Quitting waits for this request (within the quit's own time limit).
    const auto quitLock = AppQuitLocker::Create();
    try {
        // Called without the lock: a library that answers inside this call would otherwise lock
        // the same mutex twice on one thread.
        library->bgQLThumbnailImageCreateWithCb(file, width, height, n);
    } catch (...) {
        forget();
        throw;
    }
    QImage image;
    {
        std::unique_lock lock(t.sem);
        // The test and the sleep are one step under the lock, so a callback
        // that came before the wait began ends it at once.
        t.delivered.wait_for(lock, std::chrono::milliseconds(limitMs),
                             [&] { return t.reqResult.find(n) != t.reqResult.end(); });
        const auto it = t.reqResult.find(n);
        // After a timeout there is no result and the image stays null. Erasing the number under
        // the same lock makes a later callback find no request.
        if (it != t.reqResult.end()) image = std::move(it->second);
        t.reqResult.erase(n);
        t.reqThread.erase(n);
    }
    return image;
}

void KavioGCPGlobalCallback(int64_t id, const QImage& image) {
    try {
        Tables& t = T();
        {
            std::lock_guard lock(t.sem);
            // Only a request still waiting takes an image; a late one is dropped.
            if (t.reqThread.find(id) == t.reqThread.end()) return;
            t.reqResult[id] = image;
        }
        // All waiters share one condition, so all are woken and each checks its own number; waking
        // just one could pick the wrong thread and leave the right one asleep until its limit.
        t.delivered.notify_all();
    } catch (...) {
        // Nothing escapes into the library.
        ErrMng::LogCaught(QStringLiteral("KavioGCDMng"), QStringLiteral("KavioGCPGlobalCallback"));
    }
}

} // namespace kavio::KavioGCDMng
