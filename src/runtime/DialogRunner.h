// DialogRunner<Dialog, Result, Argument>: the replaceable "what asks the user"
// of a modal dialog: the runtime's choosers (SaveAsDialog, OpenDialog,
// SelectFolderDialog), which hand the runner their settings and take its
// answer, and the windows whose modal wait tests replace (they hand the
// runner the window itself, Argument = Dialog&, to fill in and press its
// buttons). Each dialog class keeps one slot; the dialog calls the installed
// runner, or its Qt modal loop when none is installed. Tests install a
// scripted runner for the lifetime of a Scoped object.
//
// Threads: Set and Get from any thread (a mutex guards the slot); the runner
// itself is called on the thread that calls ShowModal (the main thread).
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace kavio {

template <typename Dialog, typename Result, typename Argument = const Dialog&>
class DialogRunner {
public:
    using Runner = std::function<Result(Argument dialog)>;

    // Installs a runner and returns the previous one; an empty runner
    // restores the Qt dialog.
    static Runner Set(Runner runner) {
        std::lock_guard lock(Mutex());
        Runner old = std::move(Slot());
        Slot() = std::move(runner);
        return old;
    }

    // The installed runner (empty when none is installed).
    static Runner Get() {
        std::lock_guard lock(Mutex());
        return Slot();
    }

    // The installed runner, or fallback when none is installed.
    static Result Run(const Dialog& dialog, Result (*fallback)(const Dialog&)) {
        const Runner runner = Get();
        return runner ? runner(dialog) : fallback(dialog);
    }

    // For a window whose modal wait tests replace (Argument = Dialog&): the
    // installed runner between showing and hiding the window, or the
    // window's own modal loop.
    static void ShowModal(Dialog& dialog) {
        if (const Runner runner = Get()) {
            dialog.show();
            runner(dialog);
            dialog.hide();
        } else {
            dialog.exec();
        }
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
