#include "runtime/script/ScriptCompiler.h"

#include "runtime/script/ScriptChecker.h"
#include "runtime/script/ScriptParser.h"

namespace kavio::script {

CompiledScript CompileScript(const QString& source, const HostClass* context) {
    ParseResult parsed = ParseScript(source);
    CompiledScript compiled;
    compiled.program = std::move(parsed.program);
    if (!parsed.errors.empty()) {
        // The tree leaves out what failed: checking it would report names
        // whose declarations were lost.
        compiled.errors = std::move(parsed.errors);
        return compiled;
    }
    CheckResult checked = CheckScript(*compiled.program, context);
    compiled.checked = std::move(checked.checked);
    compiled.errors = std::move(checked.errors);
    return compiled;
}

} // namespace kavio::script
