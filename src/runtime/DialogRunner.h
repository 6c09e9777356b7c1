// DialogRunner<Dialog, Result>: the replaceable "what asks the user" of the
// runtime's choosers (SaveAsDialog, OpenDialog, SelectFolderDialog). Each
// chooser keeps one slot; ShowModal calls the installed runner, or the Qt
// dialog when none is installed. Tests install a scripted runner for the
// lifetime of a Scoped object.
//
// Threads: Set and Get from any thread (a mutex guards the slot); the runner
// itself is called on the thread that calls ShowModal (the main thread).
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace kavio {

template <typename Dialog, typename Result>
class DialogRunner {
public:
    using Runner = std::function<Result(const Dialog& dialog)>;

    // Installs a runner and returns the previous one; an empty runner
    // restores the Qt dialog.
    static Runner Set(Runner runner) {
        std::lock_guard lock(Mutex());
        Runner old = std::move(Slot());
        Slot() = std::move(runner);
        return old;
    }

    // The installed runner, or fallback when none is installed.
    static Result Run(const Dialog& dialog, Result (*fallback)(const Dialog&)) {
        Runner runner;
        {
            std::lock_guard lock(Mutex());
            runner = Slot();
        }
        return runner ? runner(dialog) : fallback(dialog);
    }

    // Installs a runner for the lifetime of the object (tests).
    class Scoped {
    public:
        explicit Scoped(Runner runner) : old_(Set(std::move(runner))) {}
        ~Scoped() { Set(std::move(old_)); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Runner old_;
    };

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static Runner& Slot() {
        static Runner runner;
        return runner;
    }
};

} // namespace kavio
