/*
 * Turns requests made on the main thread into pictures made by workers and hands them back on the
 * main thread. Request keeps the newest request of a key in `pending` and queues its id; Wake
 * starts a pump, which takes jobs with TakeJob, runs the client's maker and passes the result to
 * Finish. Finish stores it in `done` and posts a Drain, which calls Deliver. Superseding or
 * withdrawing a request removes its `pending` entry, and TakeJob, Finish and Drain drop whatever
 * id no longer matches. Where both locks are held, the service's mutex is taken before the
 * client's.
 */
#include "model/previews/PreviewService.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderMng.h"
#include "platform/desktop/ThumbnailService.h"
#include "tasks/Task.h"
#include "tasks/TaskMng.h"

#include <QtCore/QThread>
#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>

namespace kavio {

namespace {
const QString kPreviewServiceSender = QStringLiteral("PreviewService");
} // namespace

// What a client shares with the workers. The fields under `mutex` are read
// and written on both sides; the rest belong to the main thread (maker and
// maxRunning are set once, before any request).
struct PreviewClient::State {
    struct Pending {
        uint64_t id = 0;
        KavioFileRef file;
        int edge = 0;
        double stamp = 0;
        bool started = false;
    };
    // A withdrawn request may leave its entry here; an id that differs from the one in `pending`
    // marks it as stale.
    struct Queued {
        int key;
        uint64_t id;
    };
    struct Done {
        uint64_t id;
        PreviewDelivery delivery;
    };

    std::mutex mutex; // guards the fields up to `closed`
    std::unordered_map<int, Pending> pending;
    std::deque<Queued> queue;
    std::vector<Done> done;
    int running = 0;
    int first = INT_MIN;
    int last = INT_MAX;
    // True from the post of a Drain until that Drain takes `done`, so a burst of finished pictures
    // shares one callback.
    bool drainPosted = false;
    bool closed = false;

    Maker maker;
    int maxRunning = 1;

    // Main thread only.
    Deliver deliver;
    // What was last delivered for a key. The weak pointer keeps no file alive, and a file that is
    // gone never compares equal to a new one at the same address.
    struct Shown {
        std::weak_ptr<KavioFile> file;
        double stamp = 0;
        int edge = 0;
    };
    std::unordered_map<int, Shown> shown;
    uint64_t nextId = 0;

    bool Visible(int key) const { return key >= first && key <= last; }
};

struct PreviewService::Job {
    std::shared_ptr<PreviewClient::State> state;
    int key = 0;
    uint64_t id = 0;
    KavioFileRef file;
    int edge = 0;
    double stamp = 0;
};

// ---------------------------------------------------------------- client

PreviewClient::PreviewClient(std::shared_ptr<State> state, PreviewService* service)
    : state_(std::move(state)), service_(service) {}

PreviewClient::~PreviewClient() { Close(); }

void PreviewClient::Request(int key, const KavioFileRef& file, int edge) {
    const double stamp = file ? file->GetLastUpdateTime() : 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return;
        const auto it = state_->pending.find(key);
        if (it != state_->pending.end()) {
            const State::Pending& p = it->second;
            if (file && p.file == file && p.stamp == stamp && p.edge == edge) return;
            state_->pending.erase(it); // superseded: never delivered
        }
        // Comes after the erase above, so a null file or a key out of range still withdraws the
        // older request.
        if (!file || !state_->Visible(key)) return;
        const uint64_t id = ++state_->nextId;
        state_->pending[key] = State::Pending{id, file, edge, stamp, false};
        state_->queue.push_back(State::Queued{key, id});
    }
    service_->Wake();
}

void PreviewClient::SetVisibleRange(int first, int last) {
    std::lock_guard lock(state_->mutex);
    state_->first = first;
    state_->last = last;
    for (auto it = state_->pending.begin(); it != state_->pending.end();) {
        if (state_->Visible(it->first)) ++it;
        else it = state_->pending.erase(it); // scrolled past: dropped
    }
}

void PreviewClient::ShowItems(const std::function<KavioFileRef(int key)>& itemAt, int first, int last, int edge) {
    // The range is set first because Request refuses keys outside it. With first 0 and last -1 no
    // key is visible: every request is withdrawn and the loop asks for nothing.
    SetVisibleRange(first, last);
    for (int key = first; key <= last; ++key) {
        const KavioFileRef file = itemAt(key);
        if (!file) continue;
        const auto shown = state_->shown.find(key);
        if (shown != state_->shown.end() && shown->second.file.lock() == file &&
            shown->second.stamp == file->GetLastUpdateTime() && shown->second.edge == edge)
            continue;
        Request(key, file, edge);
    }
}

void PreviewClient::ShowItems(KavioFolder& folder, int first, int last, int edge) {
    ShowItems([&folder](int key) { return folder.GetContentsAtNum(key + 1); }, first, last, edge);
}

void PreviewClient::Reset() {
    state_->shown.clear();
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

void PreviewClient::Close() {
    std::lock_guard lock(state_->mutex);
    // A running job can keep the state alive after the client is gone, so Finish and Drain check
    // this flag before they deliver. `running` is left alone because Finish still counts it down.
    state_->closed = true;
    state_->pending.clear();
    state_->queue.clear();
    state_->done.clear();
}

bool PreviewClient::IsPending(int key) const {
    std::lock_guard lock(state_->mutex);
    return state_->pending.count(key) != 0;
}

bool PreviewClient::IsBusy() const {
    std::lock_guard lock(state_->mutex);
    // `pending` keeps an entry until Drain hands it over; `running` adds the makers whose request
    // has been withdrawn meanwhile.
    return !state_->pending.empty() || state_->running > 0;
}

void PreviewClient::Drain(const std::shared_ptr<State>& state) {
    std::vector<State::Done> done;
    {
        std::lock_guard lock(state->mutex);
        // Cleared under the same lock as the swap: a picture finished after it posts a new Drain,
        // so none is left behind.
        state->drainPosted = false;
        done.swap(state->done);
    }
    // The lock is taken anew for each picture and released before Deliver, which may therefore
    // call Request or Close. `closed` is checked each time because Close cannot clear this local
    // list.
    for (State::Done& d : done) {
        {
            std::lock_guard lock(state->mutex);
            if (state->closed) return;
            const auto it = state->pending.find(d.delivery.key);
            // Superseded or scrolled past since it was made.
            if (it == state->pending.end() || it->second.id != d.id) continue;
            state->pending.erase(it);
        }
        // Recorded before Deliver runs, and for a null picture too, so ShowItems does not ask
        // again for the same file, stamp and edge.
        state->shown[d.delivery.key] = State::Shown{d.delivery.file, d.delivery.stamp, d.delivery.edge};
        if (state->deliver) state->deliver(d.delivery);
    }
}

// ---------------------------------------------------------------- service

PreviewService::PreviewService(int threads) : workers_(TaskMng::Create(std::max(1, threads), 1)) {}

// Queued pumps hold a bare pointer to the service, so the members must not go before the last
// running worker has stopped.
PreviewService::~PreviewService() {
    // Clients are gone or closed by now: a pump still queued never starts
    // (at program end the workers' queue is dropped without running it, so
    // the count of pumps is no measure here) and one that runs finishes what
    // it is making.
    workers_->CancelAllTask();
    while (workers_->IsRunning()) QThread::msleep(5);
}

PreviewService& PreviewService::Shared() {
    static PreviewService service(KavioFolderMng::PreviewWorkerCount());
    return service;
}

std::unique_ptr<PreviewClient> PreviewService::NewClient(PreviewClient::Deliver deliver, PreviewClient::Maker maker,
                                                         int maxRunning) {
    auto state = std::make_shared<PreviewClient::State>();
    state->deliver = std::move(deliver);
    state->maker = maker ? std::move(maker) : PreviewClient::Maker(&PreviewService::MakePreview);
    state->maxRunning = std::max(1, maxRunning);
    {
        std::lock_guard lock(mutex_);
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                      [](const std::weak_ptr<PreviewClient::State>& c) { return c.expired(); }),
                       clients_.end());
        clients_.push_back(state);
    }
    return std::unique_ptr<PreviewClient>(new PreviewClient(std::move(state), this));
}

bool PreviewService::IsIdle() const { return pumps_.load() == 0; }

Picture PreviewService::MakePreview(const KavioFileRef& file, int edge) {
    if (!file || edge < 1) return nullptr;
    return file->Preview(edge, edge, true);
}

void PreviewService::Wake() {
    // Counted before the task is queued: a worker may run the pump at once, and IsIdle must not
    // read zero while a request waits.
    ++pumps_;
    workers_->AddTask(std::make_shared<TCall>([this] { Pump(); }, QString()));
}

bool PreviewService::TakeJob(Job& job) {
    std::lock_guard lock(mutex_);
    const size_t n = clients_.size();
    // With three clients and next_ at 2 the order is 2, 0, 1; a job taken from client 2 moves
    // next_ to 0.
    for (size_t i = 0; i < n; ++i) {
        // Round robin: one busy view does not starve the others.
        const size_t at = (next_ + i) % n;
        // Declared before the lock below, so the mutex is unlocked before this reference, possibly
        // the last one, lets the state go.
        std::shared_ptr<PreviewClient::State> state = clients_[at].lock();
        if (!state) continue;
        std::lock_guard stateLock(state->mutex);
        while (!state->queue.empty()) {
            const PreviewClient::State::Queued q = state->queue.front();
            const auto it = state->pending.find(q.key);
            if (it == state->pending.end() || it->second.id != q.id) {
                state->queue.pop_front(); // superseded or scrolled past before it started
                ++dropped_;
                continue;
            }
            // The request stays at the front; the worker that finishes a job of this client looks
            // again right after Finish.
            if (state->running >= state->maxRunning) break;
            state->queue.pop_front();
            it->second.started = true;
            ++state->running;
            job = Job{state, q.key, q.id, it->second.file, it->second.edge, it->second.stamp};
            next_ = (at + 1) % n;
            return true;
        }
    }
    return false;
}

void PreviewService::Pump() {
    Job job;
    while (TakeJob(job)) {
        Picture picture;
        try {
            ++made_;
            picture = job.state->maker(job.file, job.edge);
        } catch (...) {
            ErrMng::LogCaught(kPreviewServiceSender, QStringLiteral("no preview: ") + job.file->LastKnownItem().NativePath());
        }
        Finish(job, std::move(picture));
        // Lets go of the client's state and the file now, as TakeJob leaves the job untouched when
        // it finds nothing.
        job = Job();
    }
    // The last pump of a burst gives back the heap kept for the next decode
    // before the service counts as idle.
    if (pumps_.load() == 1) ReleaseDecodeBuffers();
    --pumps_;
}

void PreviewService::Finish(const Job& job, Picture picture) {
    bool post = false;
    {
        std::lock_guard lock(job.state->mutex);
        // Comes before the early returns, because the slot is free again whether or not the
        // picture is still wanted.
        --job.state->running;
        if (job.state->closed) return;
        const auto it = job.state->pending.find(job.key);
        // Superseded or scrolled past while it was made: not delivered.
        if (it == job.state->pending.end() || it->second.id != job.id) return;
        job.state->done.push_back({job.id, PreviewDelivery{job.key, job.file, job.edge, job.stamp, std::move(picture)}});
        post = !job.state->drainPosted;
        job.state->drainPosted = true;
    }
    if (!post) return;
    // A post still waiting when the client is gone neither keeps its state alive nor delivers
    // anything.
    std::weak_ptr<PreviewClient::State> weak = job.state;
    MainThreadCallbackExecutor::Post([weak] {
        if (const auto state = weak.lock()) PreviewClient::Drain(state);
    });
}

} // namespace kavio
