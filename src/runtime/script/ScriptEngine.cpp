/*
 * Runs a script source in three steps: a check that the thread may start another run, a compile,
 * then the evaluation. The compiled form is cached with the host class it was made for and shared
 * by reference count, so a run keeps its own hold on it while hooks replace the source. Two atomic
 * flags carry requests from other threads into the evaluator, and the count of nested runs decides
 * when they are cleared.
 */
#include "runtime/script/ScriptEngine.h"

#include "runtime/RuntimeException.h"
#include "runtime/script/Evaluator.h"
#include "runtime/script/HostRegistry.h"
#include "runtime/script/ScriptCompiler.h"

namespace kavio {

ScriptEngine::ScriptEngine() = default;
ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::SetSource(const QString& source) {
    if (source == source_ && compiled_) return;
    source_ = source;
    compiled_.reset();
}

std::shared_ptr<const script::CompiledScript> ScriptEngine::Compiled() {
    const script::HostClass* hostClass = context_ ? script::HostRegistry::Global().ClassOf(*context_) : nullptr;
    // The class is compared, not the object: a new context of the same class reuses the compiled
    // form, while one of another class compiles again.
    if (!compiled_ || compiledFor_ != hostClass) {
        compiled_ = std::make_shared<const script::CompiledScript>(script::CompileScript(source_, hostClass));
        compiledFor_ = hostClass;
    }
    return compiled_;
}

void ScriptEngine::Run() {
    if (const std::optional<script::StackOverflowException> refusal = script::Evaluator::Refusal(limits_)) {
        RuntimeError(0, *refusal);
        return;
    }
    // Held for the run: a hook may set another source or context meanwhile.
    const ObjectRef context = context_;
    const std::shared_ptr<const script::CompiledScript> compiled = Compiled();
    if (!compiled->errors.empty()) {
        for (const script::CompileError& e : compiled->errors) CompilerError(e.line, e.number, e.message);
        return;
    }
    // A request that comes after the run's last check is dropped with the
    // run, so that it does not reach the next one.
    struct Running {
        ScriptEngine& engine;
        explicit Running(ScriptEngine& e) : engine(e) { ++engine.running_; }
        ~Running() {
            // With one run of this engine inside another the count goes 1, 2, 1, 0, and the flags
            // survive the inner end so that the outer run still sees the request. As a destructor
            // it also runs when a hook throws.
            if (--engine.running_ != 0) return;
            engine.interrupt_.store(false, std::memory_order_relaxed);
            engine.yield_.store(false, std::memory_order_relaxed);
        }
    } running(*this);
    script::Evaluator(*this, *compiled, context, limits_, interrupt_, yield_).Run();
}

void ScriptEngine::RequestInterrupt() {
    interrupt_.store(true, std::memory_order_relaxed);
}

void ScriptEngine::RequestYield() {
    yield_.store(true, std::memory_order_relaxed);
}

void ScriptEngine::Print(const QString&) {}
void ScriptEngine::CompilerError(int, int, const QString&) {}
void ScriptEngine::RuntimeError(int, const RuntimeException&) {}
QString ScriptEngine::Input() { return {}; }
void ScriptEngine::YieldToHost() {}

} // namespace kavio
