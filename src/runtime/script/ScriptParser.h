// Parsing a script source into its syntax tree.
//
// Pure function of the source: any thread, several at once. Never throws for
// any source text (only std::bad_alloc when memory runs out): every fault of
// the source becomes a CompileError. Nesting deeper than kMaxNesting gives
// error 5 and is never followed recursively, so no source overflows the
// stack, on workers' stacks neither.
#pragma once

#include "runtime/script/CompileError.h"
#include "runtime/script/SyntaxTree.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

namespace kavio::script {

struct ParseResult {
    // The tree of what parsed; complete when errors is empty. With errors it
    // leaves out the statements that failed and must not be run.
    std::unique_ptr<Program> program;
    // In source order (by line; on one line in the order met). The parser
    // goes on after an error at the next line or block end, so one source
    // can give many.
    std::vector<CompileError> errors;
};

ParseResult ParseScript(const QString& source);

} // namespace kavio::script
