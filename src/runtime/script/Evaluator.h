// The evaluator: runs a compiled script on the calling thread, by the facts
// the checker left on every node (CheckedProgram.h). Internal to the engine;
// ScriptEngine::Run makes one per run.
//
// Variables live on one value stack per run: the global slots at its
// bottom, then a frame per active procedure (parameters, then locals). A
// call's arguments are pushed where its frame begins; nothing is looked up by
// name and no operation on numbers allocates. Expressions are evaluated by
// their checked type: Integer, Double and Boolean ones without making a
// Value, conversions applied where the checker put them.
//
// Failures of the script (RunErrors.h, and whatever a context's member
// throws) end the run: Run reports the first through the engine's
// RuntimeError, with the line of the statement that failed (inside a
// procedure, the procedure's statement), and returns. What the engine's
// Print, Input or RuntimeError hooks throw leaves Run unchanged.
//
// Limits (ScriptLimits.h): procedure depth; the stack left on the thread
// (checked at calls, so no script can overflow it); runs nested on the
// thread; array and text sizes; steps; the memory the run holds (RunMemory.h).
// The engine's interrupt flag, and that of every run the current one is
// nested in on this thread, is read at loop back-edges and calls ("checks");
// so is the engine's yield flag, which raises its YieldToHost hook.
//
// One thread: the evaluator's own. Runs on one thread nest strictly (a
// member running another script waits for it), and each evaluator keeps the
// one it is nested in; nothing is static but the per-thread chain of runs.
#pragma once

#include "runtime/script/Builtins.h"
#include "runtime/script/RunErrors.h"
#include "runtime/script/ScriptCompiler.h"
#include "runtime/script/ScriptLimits.h"
#include "runtime/script/ScriptValue.h"

#include <atomic>
#include <exception>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace kavio {
class ScriptEngine;
}

namespace kavio::script {

// An exception of one of the engine's hooks on its way through the run to
// Run's caller, untouched by the handlers for script failures.
struct HookEscape {
    std::exception_ptr error;
};

class Evaluator {
public:
    // Why a run cannot start on this thread now: runs nested past the limit,
    // or too little stack left. None when it can.
    static std::optional<StackOverflowException> Refusal(const ScriptLimits& limits);

    Evaluator(ScriptEngine& engine, const CompiledScript& script, ObjectRef context, const ScriptLimits& limits,
              std::atomic<bool>& interrupt, std::atomic<bool>& yield);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Runs the main code; see above for failures.
    void Run();

    // The innermost run under way on this thread; nullptr when none is.
    static Evaluator* Current();
    // Charges bytes the run has just made or is about to hold (RunMemory.h);
    // throws OutOfMemoryException past the bound.
    void Charge(int64_t bytes);

private:
    struct Tally;
    // How a statement ends: on to the next, or leaving a construct.
    enum class Flow : uint8_t { Normal, ExitFor, ExitWhile, ExitDo, Return };

    // Where a variable passed ByRef lives: a slot, an array element, a field.
    struct Place {
        enum class Kind : uint8_t { Slot, Element, Field } kind = Kind::Slot;
        size_t slot = 0;
        ArrayRef array;
        size_t index = 0;
        const HostMember* field = nullptr;
    };

    class Scope;

    // Statements (EvaluatorStatements.cpp)
    Flow Exec(const Block& block);
    Flow Exec(const Stmt& s);
    void Dim(const DimStmt& s);
    void Assign(const AssignStmt& s);
    bool AppendsToItself(const Binding& target, const Expr& value) const;
    void AppendInPlace(const Binding& target, const BinaryExpr& join);
    Flow If(const IfStmt& s);
    Flow For(const ForStmt& s);
    Flow ForInteger(const ForStmt& s, const Binding& variable);
    Flow ForDouble(const ForStmt& s, const Binding& variable);
    Flow While(const WhileStmt& s);
    Flow Do(const DoStmt& s);
    Flow Return(const ReturnStmt& s);
    void Print(const PrintStmt& s);
    // Continues a loop after a pass: whether the flow leaves it (`own` is
    // the loop's own Exit); a flow for the enclosing code in `out`.
    static bool Leaves(Flow flow, Flow own, Flow& out);

    // Expressions, each as the type it is used as (EvaluatorExpressions.cpp)
    int64_t Int(const Expr& e);
    double Dbl(const Expr& e);
    bool Bool(const Expr& e);
    QByteArray Text(const Expr& e);
    Value Val(const Expr& e);
    int64_t RawInt(const Expr& e, const NodeFacts& f);
    double RawDbl(const Expr& e, const NodeFacts& f);
    int64_t IntBinary(const BinaryExpr& e);
    double DblBinary(const BinaryExpr& e);
    bool Compare(const BinaryExpr& e, const NodeFacts& f);
    QByteArray Join(const BinaryExpr& e);
    [[noreturn]] static void Inconsistent(const Node& node);

    // Names and calls (EvaluatorCalls.cpp)
    class ByRefs;
    Value Fetch(const Expr& e, const NodeFacts& f);
    Value& SlotOf(const Binding& b) { return stack_[b.kind == BindingKind::Local ? frame_ + size_t(b.index) : size_t(b.index)]; }
    static bool IsVariable(const Binding& b) {
        return (b.kind == BindingKind::Local || b.kind == BindingKind::Global) && !b.element;
    }
    Object* Context(const Node& node) const;
    size_t IndexOf(const ArrayValue& array, const Expr& index);
    Value InvokeProcedure(int index, std::span<const ExprPtr> args);
    Value InvokeMember(const HostMember& m, Object* self, std::span<const ExprPtr> args, const Expr* value);
    // Pushes the arguments converted to the parameters' types, noting where
    // the ByRef ones came from; writes those back after the call.
    void PushArguments(std::span<const ExprPtr> args, const std::vector<HostParam>& params, ByRefs& byRef);
    void WriteBack(ByRefs& byRef, size_t base);
    static void CallHost(HostInvoker invoke, Object* self, Value* args, Value& result);
    Place PlaceOf(const Expr& e);
    Value Read(const Place& p);
    void Write(const Place& p, Value v);
    void EnterCall();
    void Tick();
    void Yield();
    // Memory (RunMemory.cpp): what the runs on this thread hold now; a
    // text's share of its bytes.
    int64_t HeldBytes() const;
    static int64_t TextBytes(const QByteArray& text);
    [[noreturn]] void Interrupted();
    bool AncestorInterrupted() const;

    ScriptEngine& engine_;
    const Program& program_;
    const CheckedProgram& checked_;
    const ObjectRef context_; // held for the run
    const ScriptLimits limits_;
    std::atomic<bool>& interrupt_;
    std::atomic<bool>& yield_;
    Evaluator* const parent_; // the run this one is nested in on this thread
    std::unique_ptr<BuiltinScope> scope_; // a Scope

    std::vector<Value> stack_; // global slots, then frames
    size_t frame_ = 0;         // where the active procedure's frame starts
    Value result_;             // what the last Return gave
    int line_ = 0;             // of the statement under way
    int depth_ = 0;            // active procedures
    uint64_t steps_ = 0;       // left before the budget is used up
    uintptr_t stackLimit_ = 0; // the lowest frame address a call may start at

    // Memory
    int64_t counted_ = 0; // what the last count found
    int64_t charged_ = 0; // made since
};

} // namespace kavio::script
