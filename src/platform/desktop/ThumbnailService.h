// Our thumbnail service: makes thumbnails of picture files by the cheapest
// path that gives the size asked (the freedesktop cache, an embedded EXIF
// preview, or a decode scaled while reading), on a bounded pool of threads.
//
// Contract: Request() returns at once with a request number; the callback is
// called exactly once per request, on a pool thread, with the thumbnail or a
// null image (no thumbnail, or the request was cancelled or the service shut
// down). Nothing blocks without a time limit.
#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio {

// Makes a thumbnail without the cache: no larger than maxEdge on its longer
// side, upright by the file's EXIF orientation. Null when the file is no
// picture we can read.
QImage MakeThumbnailImage(const QString& path, int maxEdge);

// Turns an image stored with EXIF orientation 1-8 upright; other values are
// treated as 1.
QImage ApplyExifOrientation(const QImage& image, int orientation);

class ThumbnailService {
public:
    using Callback = std::function<void(int64_t requestId, const QImage& image)>;

    struct Options {
        int threads = 0;         // 0: one per core, at most 8
        bool useCache = true;    // read and write the freedesktop cache
        size_t maxQueued = 4096; // requests beyond this are refused (null image at once)
    };

    explicit ThumbnailService(Options options);
    ThumbnailService();
    ~ThumbnailService();
    ThumbnailService(const ThumbnailService&) = delete;
    ThumbnailService& operator=(const ThumbnailService&) = delete;

    // The process-wide service.
    static ThumbnailService& Shared();

    // Queues a thumbnail of at most maxEdge pixels on its longer side.
    int64_t Request(const QString& path, int maxEdge, Callback callback);
    // Drops a request that has not started; its callback gets a null image.
    // False when it already started or finished.
    bool Cancel(int64_t requestId);
    // Requests and waits at most timeoutMs for the result (any thread but
    // never from a pool callback). Null on timeout, failure or shut-down.
    QImage Make(const QString& path, int maxEdge, int timeoutMs = 30000);
    // The thumbnail by the cache and makers, on the calling thread.
    QImage MakeNow(const QString& path, int maxEdge) const;

    // Cancels everything queued and joins the threads. Later requests call
    // back at once with a null image.
    void Shutdown();
    size_t PendingCount() const;

private:
    struct Job {
        int64_t id;
        QString path;
        int maxEdge;
        Callback callback;
    };
    void Run();

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<std::thread> threads_;
    int64_t nextId_ = 0;
    bool stopping_ = false;
};

} // namespace kavio
