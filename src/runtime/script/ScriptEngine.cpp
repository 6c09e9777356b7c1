#include "runtime/script/ScriptEngine.h"

#include "runtime/RuntimeException.h"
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

const script::CompiledScript& ScriptEngine::Compiled() {
    const script::HostClass* hostClass = context_ ? script::HostRegistry::Global().ClassOf(*context_) : nullptr;
    if (!compiled_ || compiledFor_ != hostClass) {
        compiled_ = std::make_unique<script::CompiledScript>(script::CompileScript(source_, hostClass));
        compiledFor_ = hostClass;
    }
    return *compiled_;
}

void ScriptEngine::Run() {
    // A copy: a hook may set another source meanwhile.
    const std::vector<script::CompileError> errors = Compiled().errors;
    if (!errors.empty()) {
        for (const script::CompileError& e : errors) CompilerError(e.line, e.number, e.message);
        return;
    }
}

void ScriptEngine::Print(const QString&) {}
void ScriptEngine::CompilerError(int, int, const QString&) {}
void ScriptEngine::RuntimeError(int, const RuntimeException&) {}
QString ScriptEngine::Input() { return {}; }

} // namespace kavio
