// CallGate: holds calls made on workers until the test lets them go, for
// tests of code that hands work to other threads (preview makers, loaders).
// A call that enters waits until as many calls have been released as have
// entered, or until the gate is open; so ReleaseOne lets the oldest waiting
// call finish. Any thread; the gate must outlive the calls that enter it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kavio::test {

class CallGate {
public:
    // Counts the call, then waits for its release (or the open gate).
    void Enter() {
        std::unique_lock lock(mutex_);
        ++entered_;
        cv_.notify_all();
        cv_.wait(lock, [&] { return open_ || released_ >= entered_; });
    }
    // How many calls have entered so far.
    int Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    // Blocks this thread (no event loop) until n calls have entered; false
    // after five seconds.
    bool WaitEntered(int n) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return entered_ >= n; });
    }
    void ReleaseOne() {
        std::lock_guard lock(mutex_);
        ++released_;
        cv_.notify_all();
    }
    // Lets every waiting call and every later one through.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int entered_ = 0;
    int released_ = 0;
    bool open_ = false;
};

} // namespace kavio::test
