#include "runtime/script/Evaluator.h"

#include "runtime/script/ScriptEngine.h"

#include <pthread.h>

namespace kavio::script {

namespace {

// The stack a run needs below its deepest call: the deepest statement one
// procedure can hold (the parser bounds its nesting), what a member does
// (dialogs, drawing), and the compiling of a nested run.
constexpr uintptr_t kStackReserve = uintptr_t(1) << 20;

// The runs under way on this thread, the innermost last.
thread_local Evaluator* tInnermost = nullptr;
thread_local int tRuns = 0;

uintptr_t FrameAddress() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The lowest address of this thread's stack.
uintptr_t StackBottom() {
    thread_local const uintptr_t bottom = [] {
        pthread_attr_t attr;
        void* address = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            if (pthread_attr_getstack(&attr, &address, &size) != 0) address = nullptr;
            pthread_attr_destroy(&attr);
        }
        // Unknown: assume 2 MB below the first run's frame, the least a
        // thread of this program has.
        return address ? reinterpret_cast<uintptr_t>(address) : FrameAddress() - (uintptr_t(2) << 20);
    }();
    return bottom;
}

} // namespace

// What the built-ins use of this run.
class Evaluator::Scope : public BuiltinScope {
public:
    Scope(ScriptEngine& engine, const ScriptLimits& limits) : engine_(engine), limits_(limits) {}
    const ScriptLimits& Limits() const override { return limits_; }
    double Random() override { return uniform_(random_); }
    QString Input() override {
        try {
            return engine_.Input();
        } catch (...) {
            throw HookEscape{std::current_exception()};
        }
    }

private:
    ScriptEngine& engine_;
    const ScriptLimits& limits_;
    std::mt19937_64 random_{std::random_device()()};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

std::optional<StackOverflowException> Evaluator::Refusal(const ScriptLimits& limits) {
    if (tRuns >= limits.nestedRuns) {
        return StackOverflowException(QStringLiteral("More than %1 script runs nested on one thread").arg(limits.nestedRuns));
    }
    if (FrameAddress() < StackBottom() + kStackReserve) {
        return StackOverflowException(QStringLiteral("Too little stack left to run a script"));
    }
    return std::nullopt;
}

Evaluator::Evaluator(ScriptEngine& engine, const CompiledScript& script, ObjectRef context, const ScriptLimits& limits,
                     std::atomic<bool>& interrupt, std::atomic<bool>& yield)
    : engine_(engine), program_(*script.program), checked_(script.checked), context_(std::move(context)),
      limits_(limits), interrupt_(interrupt), yield_(yield), parent_(tInnermost), scope_(std::make_unique<Scope>(engine, limits_)),
      steps_(limits.steps ? limits.steps : UINT64_MAX), stackLimit_(StackBottom() + kStackReserve) {
    tInnermost = this;
    ++tRuns;
}

Evaluator::~Evaluator() {
    tInnermost = parent_;
    --tRuns;
}

Evaluator* Evaluator::Current() { return tInnermost; }

void Evaluator::Run() {
    try {
        stack_.reserve(std::max<size_t>(256, checked_.globals.size() * 2));
        for (const Type& t : checked_.globals) stack_.push_back(Value::ZeroOf(t));
        Exec(program_.main); // Return in the main code ends the script
    } catch (const HookEscape& escape) {
        std::rethrow_exception(escape.error);
    } catch (const RuntimeException& e) {
        engine_.RuntimeError(line_, e);
    } catch (const std::bad_alloc&) {
        engine_.RuntimeError(line_, OutOfMemoryException(QStringLiteral("Out of memory")));
    } catch (const std::exception& e) {
        engine_.RuntimeError(line_, RuntimeException(QString::fromUtf8(e.what())));
    }
}

// A call: the budget and interrupts, the depth of the stack.
void Evaluator::EnterCall() {
    Tick();
    if (FrameAddress() < stackLimit_) throw StackOverflowException(QStringLiteral("Too little stack left for the call"));
}

void Evaluator::Tick() {
    if (--steps_ == 0) throw InterruptedException(QStringLiteral("step limit reached"));
    if (yield_.load(std::memory_order_relaxed)) Yield();
    if (interrupt_.load(std::memory_order_relaxed) || (parent_ && AncestorInterrupted())) Interrupted();
}

void Evaluator::Yield() {
    yield_.store(false, std::memory_order_relaxed);
    try {
        engine_.YieldToHost();
    } catch (...) {
        throw HookEscape{std::current_exception()};
    }
}

// The request is taken: what the engine's RuntimeError hook runs meanwhile
// is not interrupted by it. A request to a run this one is nested in is left
// to that run.
void Evaluator::Interrupted() {
    interrupt_.store(false, std::memory_order_relaxed);
    throw InterruptedException(QStringLiteral("interrupted"));
}

bool Evaluator::AncestorInterrupted() const {
    for (const Evaluator* run = parent_; run; run = run->parent_) {
        if (run->interrupt_.load(std::memory_order_relaxed)) return true;
    }
    return false;
}

} // namespace kavio::script
