// Our thumbnail service: makes thumbnails of picture files by the cheapest
// path that gives the size asked (the freedesktop cache, an embedded EXIF
// preview, a JPEG decoded at an eighth of its size, a PNG reduced as its
// rows arrive, or a decode scaled while reading), on a bounded pool of
// threads. A file that cannot be thumbnailed
// is remembered in the failure cache and not decoded again until it changes.
//
// Files are named by FolderItem, whose path is the file system's bytes: a
// name that is not valid UTF-8 gets its thumbnail too.
//
// Contract: Request() returns at once with a request number; the callback is
// called exactly once per request, on a pool thread, with the thumbnail or a
// null image (no thumbnail, or the request was cancelled or the service shut
// down). Nothing blocks without a time limit. Every member may be called from
// any thread; the queue and the threads are the service's own.
#pragma once

#include "platform/imaging/DecodeStop.h"
#include "runtime/FolderItem.h"

#include <QtGui/QImage>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kavio {

// Makes a thumbnail without the cache: no larger than maxEdge on its longer
// side, upright by the file's EXIF orientation. Null when the file is no
// picture we can read. The first call raises glibc's mmap and trim
// thresholds for the process, so that decode buffers of some megabytes are
// reused from one picture to the next instead of mapped afresh each time.
// Once `stop` is asked, a PNG's or a JPEG's decode ends at its next row and
// the answer is null.
QImage MakeThumbnailImage(const FolderItem& file, int maxEdge, imaging::DecodeStop stop = {});

// Gives the heap kept free for the decode buffers back to the system
// (glibc's malloc_trim), for the moment no more thumbnails are coming: the
// raised thresholds keep it while a folder's pictures are made one after
// another. Any thread; takes a few milliseconds on a large heap.
void ReleaseDecodeBuffers();

// Turns an image stored with EXIF orientation 1-8 upright; other values are
// treated as 1.
QImage ApplyExifOrientation(const QImage& image, int orientation);

class ThumbnailService {
public:
    using Callback = std::function<void(int64_t requestId, const QImage& image)>;

    struct Options {
        int threads = 0;         // 0: one per usable core, at most 8
        bool useCache = true;    // read and write the freedesktop cache and the failure cache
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
    int64_t Request(const FolderItem& file, int maxEdge, Callback callback);
    // Drops a request that has not started; its callback gets a null image.
    // False when it already started or finished.
    bool Cancel(int64_t requestId);
    // Requests and waits at most timeoutMs for the result (any thread but
    // never from a pool callback). Null on timeout, failure or shut-down.
    QImage Make(const FolderItem& file, int maxEdge, int timeoutMs = 30000);
    // The thumbnail by the caches and makers, on the calling thread.
    QImage MakeNow(const FolderItem& file, int maxEdge) const;

    // Cancels everything queued and stops the thumbnails being made (a large
    // PNG's decode ends at its next row), without waiting for them: a thread
    // held by a disk that does not answer ends when the disk lets it go.
    // Later requests call back at once with a null image; a thumbnail
    // stopped so is not remembered as a failure.
    void Stop();
    // Stop, then joins the threads.
    void Shutdown();
    size_t PendingCount() const;

private:
    struct Pool;
    Options options_;
    std::unique_ptr<Pool> pool_;
};

} // namespace kavio
