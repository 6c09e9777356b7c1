/*
 * Checks a parsed program and returns the facts found for its nodes together with the compile
 * errors. Procedure headers and top-level variables are declared before any body is checked, so a
 * body can use names defined further down. Fail throws, Guard turns the throw into an entry in the
 * error list, and checking goes on from there.
 */
#include "runtime/script/Checker.h"

#include <algorithm>
#include <new>

namespace kavio::script {

CheckResult CheckScript(const Program& program, const HostClass* context, const HostClass& builtins) {
    return Checker(program, context, builtins).Check();
}

Checker::Checker(const Program& program, const HostClass* context, const HostClass& builtins)
    : program_(program), context_(context), builtins_(builtins) {}

CheckResult Checker::Check() {
    checked_.nodes.resize(size_t(std::max(program_.nodeCount, 0)));
    checked_.procedures.resize(program_.procedures.size());
    checked_.context = context_;
    // Both classes are kept by pointer, so they must outlive the returned result.
    checked_.builtins = &builtins_;
    DeclareProcedures();
    DeclareGlobals();
    for (size_t i = 0; i < program_.procedures.size(); ++i) CheckProcedure(int(i));
    CheckMainCode();
    // Procedures are checked before the main code, so errors arise out of line order; the stable
    // sort keeps the order found within one line.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const CompileError& a, const CompileError& b) { return a.line < b.line; });
    return CheckResult{std::move(checked_), std::move(errors_)};
}

void Checker::Fail(int line, int number, const QString& token) {
    throw Failure{line, number, token};
}

void Checker::Report(const Failure& f) {
    errors_.push_back(MakeCompileError(f.line, f.number, f.token));
}

// Runs one check, reporting what it throws: a fault of the source, or one of
// the engine (error 23, never a crash).
bool Checker::Guard(int line, const std::function<void()>& check) {
    try {
        check();
        return true;
    } catch (const Failure& f) {
        Report(f);
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too: without this earlier handler, running out of memory
        // would be reported as error 23.
        throw;
    } catch (const std::exception& e) {
        Report({line, err::Internal, QString::fromUtf8(e.what())});
    }
    return false;
}

NodeFacts& Checker::Facts(const Node& node) {
    if (node.id < 0 || size_t(node.id) >= checked_.nodes.size()) {
        Fail(node.line, err::Internal, QStringLiteral("node %1").arg(node.id));
    }
    return checked_.nodes[size_t(node.id)];
}

const Expr& Checker::Need(const ExprPtr& e, int line) const {
    if (!e) Fail(line, err::Internal, QStringLiteral("expression missing"));
    return *e;
}

} // namespace kavio::script
