#include "core/threads/PreviewWorker.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>
#include <vector>

namespace kavio {

namespace {
const QString kSender = QStringLiteral("PreviewWorker");
// How long Close waits for the computation under way to end.
constexpr std::chrono::milliseconds kCloseWait{50};
} // namespace

void PreviewStop::OnStop(std::function<void()> hook) {
    const std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
    if (hook_ && Requested()) {
        hook_();
        hook_ = nullptr;
    }
}

void PreviewStop::Raise() {
    flag_.store(true, std::memory_order_release);
    const std::lock_guard lock(mutex_);
    if (!hook_) return;
    hook_();
    hook_ = nullptr;
}

struct PreviewWorker::State {
    // Shared with the worker's thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;
    bool closed = false;
    uint64_t latest = 0;
    Job waiting;
    uint64_t waitingGeneration = 0;
    std::shared_ptr<PreviewStop> running;
    bool ended = false; // the thread's loop has returned
    std::condition_variable endedWake;

    // The main thread's own.
    std::thread thread;
    bool closedMain = false;
    uint64_t requested = 0; // the latest generation asked for
    uint64_t settled = 0;   // the latest generation shown or dropped

    // The worker thread's body: the loop, then `ended`.
    static void Run(const std::shared_ptr<State>& self);
    // The worker thread's loop; `self` is this state.
    void Loop(const std::shared_ptr<State>& self);
    // Waits up to `limit` for the loop to return.
    bool WaitEnded(std::chrono::milliseconds limit);
    // Runs a computation; what it throws is logged.
    static Show Compute(Job& job, PreviewStop& stop);
    // Hands a finished computation to the main thread.
    static void Deliver(std::shared_ptr<State> self, uint64_t generation, Show show);
};

PreviewWorker::Show PreviewWorker::State::Compute(Job& job, PreviewStop& stop) {
    try {
        return job(stop);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, e);
    } catch (...) {
        ErrMng::LogCaught(kSender, QStringLiteral("A preview's computation failed"));
    }
    return nullptr;
}

void PreviewWorker::State::Deliver(std::shared_ptr<State> self, uint64_t generation, Show show) {
    MainThreadCallbackExecutor::Post([self = std::move(self), generation, show = std::move(show)] {
        // A later request or the close came after the computation ended.
        if (self->closedMain || generation != self->requested) return;
        self->settled = generation;
        if (!show) return;
        try {
            show();
        } catch (const std::exception& e) {
            ErrMng::LogError(kSender, e);
        } catch (...) {
            ErrMng::LogCaught(kSender, QStringLiteral("A preview could not be shown"));
        }
    });
}

void PreviewWorker::State::Loop(const std::shared_ptr<State>& self) {
    for (;;) {
        Job job;
        uint64_t generation = 0;
        const auto stop = std::make_shared<PreviewStop>();
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return closed || waiting; });
            if (closed) return;
            job = std::move(waiting);
            waiting = nullptr;
            generation = waitingGeneration;
            running = stop;
        }
        Show show = Compute(job, *stop);
        job = nullptr; // what it holds goes here, not on the main thread
        bool stale = false;
        {
            const std::lock_guard lock(mutex);
            running = nullptr;
            stale = closed || stop->Requested() || generation != latest;
        }
        // A stale result: a later request runs next (or the worker closed).
        if (stale) continue;
        Deliver(self, generation, std::move(show));
    }
}

void PreviewWorker::State::Run(const std::shared_ptr<State>& self) {
    self->Loop(self);
    {
        const std::lock_guard lock(self->mutex);
        self->ended = true;
    }
    self->endedWake.notify_all();
}

bool PreviewWorker::State::WaitEnded(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return endedWake.wait_for(lock, limit, [this] { return ended; });
}

namespace {

// The threads of closed workers whose computation outlived the close: each
// is joined once it has ended (looked at whenever another comes) and, at
// the latest, when the program ends.
class RetiredThreads {
public:
    static RetiredThreads& Instance() {
        static RetiredThreads retired;
        return retired;
    }
    void Add(std::thread thread, std::shared_ptr<PreviewWorker::State> state) {
        const std::lock_guard lock(mutex_);
        std::erase_if(threads_, [](Entry& e) {
            if (!e.state->WaitEnded(std::chrono::milliseconds(0))) return false;
            e.thread.join();
            return true;
        });
        threads_.push_back({std::move(thread), std::move(state)});
    }
    ~RetiredThreads() {
        // At the program's end a thread still held by a disk that does not
        // answer is let go: the process ends once the kernel lets it go.
        for (Entry& e : threads_) {
            if (e.state->WaitEnded(std::chrono::milliseconds(500))) e.thread.join();
            else e.thread.detach(); // counted still: it began as a background thread
        }
    }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<PreviewWorker::State> state;
    };
    std::mutex mutex_;
    std::vector<Entry> threads_;
};

} // namespace

PreviewWorker::PreviewWorker(Priority priority) : state_(std::make_shared<State>()), priority_(priority) {}

PreviewWorker::~PreviewWorker() { Close(); }

uint64_t PreviewWorker::Request(Job job) {
    State& s = *state_;
    if (s.closedMain) return 0;
    Job dropped;
    std::shared_ptr<PreviewStop> stop;
    uint64_t generation = 0;
    {
        const std::lock_guard lock(s.mutex);
        generation = ++s.latest;
        dropped = std::move(s.waiting);
        s.waiting = std::move(job);
        s.waitingGeneration = generation;
        stop = s.running;
    }
    if (stop) stop->Raise();
    s.wake.notify_one();
    s.requested = generation;
    // Request runs on the main thread: a thread started here keeps its level.
    if (!s.thread.joinable()) {
        const auto run = [state = state_] { State::Run(state); };
        s.thread = priority_ == Priority::kUserWaits ? StartThread("kavio-preview", run)
                                                     : StartBackgroundThread("kavio-frames", run);
    }
    return generation;
}

void PreviewWorker::Close() {
    State& s = *state_;
    if (s.closedMain) return;
    s.closedMain = true;
    Job dropped;
    std::shared_ptr<PreviewStop> stop;
    {
        const std::lock_guard lock(s.mutex);
        s.closed = true;
        dropped = std::move(s.waiting);
        stop = s.running;
    }
    if (stop) stop->Raise();
    s.wake.notify_all();
    if (!s.thread.joinable()) return;
    // A stopped computation mostly ends at once; one that does not (a tile
    // or a script call under way) ends on its own, not on the main thread.
    if (s.WaitEnded(kCloseWait))
        s.thread.join();
    else
        RetiredThreads::Instance().Add(std::move(s.thread), state_);
}

bool PreviewWorker::Busy() const { return !state_->closedMain && state_->requested != state_->settled; }

uint64_t PreviewWorker::Generation() const { return state_->requested; }

} // namespace kavio
