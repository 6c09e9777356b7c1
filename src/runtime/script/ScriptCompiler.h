// Compiling a script source: parsing, then checking against the class of the
// context the script runs with.
//
// Pure function of its arguments: any thread, several at once. Never throws
// but std::bad_alloc; every fault of the source is a CompileError.
#pragma once

#include "runtime/script/CheckedProgram.h"
#include "runtime/script/CompileError.h"
#include "runtime/script/SyntaxTree.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

namespace kavio::script {

struct CompiledScript {
    std::unique_ptr<Program> program;
    CheckedProgram checked; // complete when errors is empty
    // The parser's errors; when there are none, the checker's. In source order.
    std::vector<CompileError> errors;
};

// context: the class of the context object, null for a context without
// members (only the built-ins are then reached).
CompiledScript CompileScript(const QString& source, const HostClass* context);

} // namespace kavio::script
