// PreviewService: the one owner of preview making. Every view that shows
// pictures of files (the side list box, the preview balloon, ...) asks for
// them through a PreviewClient of the one service and only reads and redraws
// what it is handed; the pictures are made on the service's one pool of
// workers through the client's maker (by default the file's own picture path:
// its cache, the thumbnail bridge and the thumbnail service).
//
// A client works like a roles updater: it is told the items it shows (keys,
// e.g. row numbers, and their files), the range of keys visible now and the
// edge of the pictures. A new request for a key supersedes the one before:
// the older is never delivered (dropped before it starts when it has not
// started). A key that leaves the visible range drops its request the same
// way. Each finished picture is handed to the client's Deliver function on
// the main thread (through MainThreadCallbackExecutor), at most once per
// request, and never after the client was closed.
//
// Threads: clients are used on the main thread only; makers run on the
// workers, at most `maxRunning` at once per client (1 keeps a client's
// requests in order, one after the other). The service's functions may be
// called from any thread. Requests are shared with the workers through
// mutex-guarded records; nothing of ours rides in Qt's event queue. A maker's
// exception is logged and delivers no picture.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Picture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio {

class KavioFolder;
class TaskMng;
class PreviewService;

// A finished request, as the client's Deliver receives it.
struct PreviewDelivery {
    int key = 0;
    KavioFileRef file;
    int edge = 0;
    double stamp = 0; // the file's GetLastUpdateTime when it was asked for
    Picture picture;  // null when none could be made
};

class PreviewClient {
public:
    // Makes the picture of a file at an edge (worker thread); null for none.
    using Maker = std::function<Picture(const KavioFileRef& file, int edge)>;
    // Receives a finished request (main thread).
    using Deliver = std::function<void(const PreviewDelivery& delivery)>;

    ~PreviewClient();
    PreviewClient(const PreviewClient&) = delete;
    PreviewClient& operator=(const PreviewClient&) = delete;

    // Asks for the picture of `file` under `key`, superseding any request of
    // the key not yet delivered. Asking again for what is already asked (same
    // file, stamp and edge) changes nothing. A null file only withdraws.
    void Request(int key, const KavioFileRef& file, int edge);
    // The keys first..last (inclusive) are visible: requests of other keys
    // are withdrawn. Until the first call every key counts as visible.
    void SetVisibleRange(int first, int last);
    // Sets the visible range and asks for every key in it whose file (from
    // `itemAt`; null: none) was neither delivered nor asked for at this
    // stamp and edge.
    void ShowItems(const std::function<KavioFileRef(int key)>& itemAt, int first, int last, int edge);
    // The same for the rows of a folder: key k is the folder's item k + 1.
    void ShowItems(KavioFolder& folder, int first, int last, int edge);
    // Forgets what was delivered (a view that dropped its pictures), and
    // withdraws every request.
    void Reset();
    // Withdraws every request; nothing is delivered after. Also done by the
    // destructor.
    void Close();

    // True while a request of the key waits or is being made.
    bool IsPending(int key) const;
    // True while any request waits, is being made or is on its way to
    // Deliver; false once every request was delivered or withdrawn.
    bool IsBusy() const;

private:
    friend class PreviewService;
    struct State;
    explicit PreviewClient(std::shared_ptr<State> state, PreviewService* service);
    // Hands the finished requests to Deliver (main thread).
    static void Drain(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    PreviewService* service_;
};

class PreviewService {
public:
    // A pool of `threads` workers.
    explicit PreviewService(int threads);
    ~PreviewService();
    PreviewService(const PreviewService&) = delete;
    PreviewService& operator=(const PreviewService&) = delete;

    // The process's service, made on first use with as many workers as the
    // folder model's setting asks for (KavioFolderMng::PreviewWorkerCount).
    static PreviewService& Shared();

    // A new client (main thread). Without a maker the file's preview fitted
    // into edge x edge is made.
    std::unique_ptr<PreviewClient> NewClient(PreviewClient::Deliver deliver, PreviewClient::Maker maker = {},
                                             int maxRunning = 2);

    // True when nothing is waiting or being made (finished pictures may still
    // be on their way to the main thread). The heap kept free for decoding
    // has been given back by then (ReleaseDecodeBuffers).
    bool IsIdle() const;
    // Requests made, and dropped before they started, since the start.
    int64_t MadeCount() const { return made_.load(); }
    int64_t DroppedBeforeStartCount() const { return dropped_.load(); }

    // The default maker: the file's preview fitted into edge x edge.
    static Picture MakePreview(const KavioFileRef& file, int edge);

private:
    friend class PreviewClient;
    struct Job;
    // A request was queued for the state: wakes a worker.
    void Wake();
    // The next request a worker may start, if any (marks it started).
    bool TakeJob(Job& job);
    // Runs requests until none can be started (worker).
    void Pump();
    void Finish(const Job& job, Picture picture);

    std::shared_ptr<TaskMng> workers_;
    mutable std::mutex mutex_; // guards clients_ and next_
    std::vector<std::weak_ptr<PreviewClient::State>> clients_;
    size_t next_ = 0;
    std::atomic<int> pumps_{0};
    std::atomic<int64_t> made_{0};
    std::atomic<int64_t> dropped_{0};
};

} // namespace kavio
