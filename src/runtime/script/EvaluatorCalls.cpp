/*
 * Resolves names and calls while a script runs, and carries arguments to procedures, context
 * members and built-ins. Fetch picks the route from the node's binding; a call then evaluates its
 * arguments onto the value stack, runs the target there, copies ByRef results back and cuts the
 * stack to its old height. ByRef works by copy-in and copy-out: the callee changes its own stack
 * slot, and the caller's variable sees the result only after the call. Nothing here undoes the
 * stack, frame or depth when an exception passes, because a failure ends the run.
 */
#include "runtime/script/Evaluator.h"

#include <array>
#include <cxxabi.h>

namespace kavio::script {

// The ByRef arguments of one call and where each came from: a few held
// without allocating.
class Evaluator::ByRefs {
public:
    void Add(size_t param, Place place) {
        if (count_ < inline_.size()) {
            inline_[count_] = {param, std::move(place)};
        } else {
            more_.emplace_back(param, std::move(place));
        }
        ++count_;
    }
    template <class F> void ForEach(F f) {
        // Visits the places in the order they were added, the inline ones first. WriteBack depends
        // on it: when one variable is passed for two ByRef parameters, the later parameter's value
        // is the one that stays.
        for (size_t i = 0; i < count_ && i < inline_.size(); ++i) f(inline_[i].first, inline_[i].second);
        for (auto& [param, place] : more_) f(param, place);
    }

private:
    std::array<std::pair<size_t, Place>, 2> inline_;
    std::vector<std::pair<size_t, Place>> more_;
    size_t count_ = 0;
};

// A name or a call: a variable, an element, a procedure, a member or a
// built-in.
Value Evaluator::Fetch(const Expr& e, const NodeFacts& f) {
    const Binding& b = f.binding;
    const std::span<const ExprPtr> args =
        e.kind == ExprKind::Call ? std::span<const ExprPtr>(e.As<CallExpr>().args) : std::span<const ExprPtr>();
    switch (b.kind) {
    case BindingKind::Local: case BindingKind::Global: {
        // Returns a copy, so the caller holds no reference into stack_, which a later push may
        // reallocate.
        if (!b.element) return SlotOf(b);
        if (args.size() != 1) break;
        const ArrayRef array = SlotOf(b).Array(); // kept while the index is evaluated
        if (!array) break;
        return array->Items()[IndexOf(*array, *args.front())];
    }
    case BindingKind::Procedure: return InvokeProcedure(b.index, args);
    case BindingKind::Member:
        if (!b.member) break;
        if (b.member->kind == MemberKind::Field) {
            Value value;
            CallHost(b.member->invoke, Context(e), nullptr, value);
            Charge(TextBytes(value.String()));
            return value;
        }
        return InvokeMember(*b.member, Context(e), args, nullptr);
    case BindingKind::Builtin:
        if (!b.member) break;
        return InvokeMember(*b.member, scope_.get(), args, nullptr);
    case BindingKind::None: break;
    }
    Inconsistent(e);
}

Object* Evaluator::Context(const Node& node) const {
    if (!context_) Inconsistent(node);
    return context_.get();
}

size_t Evaluator::IndexOf(const ArrayValue& array, const Expr& index) {
    // The index may itself call procedures, so it is evaluated before the size is read. Negative
    // values are sorted out before the unsigned comparison. With 3 elements, 2 passes and 3
    // throws, naming the range 0 to 2.
    const int64_t i = Int(index);
    const size_t count = array.Items().size();
    if (i < 0 || uint64_t(i) >= count) {
        throw OutOfBoundsException(count ? QStringLiteral("The index %1 is outside the array's 0 to %2").arg(i).arg(count - 1)
                                         : QStringLiteral("The index %1 is outside the array, which is empty").arg(i));
    }
    return size_t(i);
}

// A Sub or Function of the script: a frame of its parameters and locals on
// the stack; ByRef parameters are written back to the caller's variables
// when it returns.
Value Evaluator::InvokeProcedure(int index, std::span<const ExprPtr> args) {
    EnterCall();
    // depth_ counts the procedures already active: with a limit of 3, the call made at depth 3 is
    // the one that throws.
    if (depth_ >= limits_.callDepth) {
        throw StackOverflowException(QStringLiteral("Procedures nested more than %1 deep").arg(limits_.callDepth));
    }
    const Procedure& proc = *program_.procedures[size_t(index)];
    const ProcedureFacts& facts = checked_.procedures[size_t(index)];
    if (args.size() != facts.params.size() || facts.frame.size() < args.size()) Inconsistent(proc);
    const size_t base = stack_.size();
    ByRefs byRef;
    // The arguments belong to the caller, so they are evaluated while frame_ still points at its
    // frame. A procedure called within an argument cuts the stack back to its own base, which
    // leaves the arguments pushed so far in place.
    PushArguments(args, facts.params, byRef);
    for (size_t i = args.size(); i < facts.frame.size(); ++i) {
        // An array local is made by its Dim.
        stack_.push_back(facts.frame[i].array ? Value() : Value::ZeroOf(facts.frame[i]));
    }
    const size_t callerFrame = frame_;
    const int callerLine = line_;
    frame_ = base;
    ++depth_;
    const Flow flow = Exec(proc.body);
    Value result;
    if (!facts.result.IsNone()) {
        // A Function that ends without a Return, or whose Return left nothing, gives the zero of
        // its result type.
        result = flow == Flow::Return && !result_.IsNothing() ? std::move(result_) : Value::ZeroOf(facts.result);
    }
    result_ = Value();
    // Must come before the resize, which drops the parameter slots it reads from.
    WriteBack(byRef, base);
    stack_.resize(base);
    frame_ = callerFrame;
    // Reached only when the body ended normally. After an exception line_ keeps the failing
    // statement inside the procedure, which is the line to report.
    line_ = callerLine;
    --depth_;
    return result;
}

// A member of the context or a built-in: the arguments (then the value
// assigned, for an assignment form) on the stack, handed over in place.
Value Evaluator::InvokeMember(const HostMember& m, Object* self, std::span<const ExprPtr> args, const Expr* value) {
    EnterCall();
    if (args.size() + (value ? 1 : 0) != m.params.size()) {
        throw RuntimeException(QStringLiteral("The script engine met a call of %1 it cannot make").arg(m.Signature()));
    }
    const size_t base = stack_.size();
    ByRefs byRef;
    PushArguments(args, m.params, byRef);
    if (value) {
        Value v = Val(*value);
        stack_.push_back(std::move(v));
    }
    Value result;
    // The pointer into the stack is taken after the last push, since a push can move the storage.
    CallHost(m.invoke, self, stack_.data() + base, result);
    WriteBack(byRef, base);
    stack_.resize(base);
    // A text the member made: a shared one counts its share.
    Charge(TextBytes(result.String()));
    return result;
}

void Evaluator::PushArguments(std::span<const ExprPtr> args, const std::vector<HostParam>& params, ByRefs& byRef) {
    for (size_t i = 0; i < args.size(); ++i) {
        Value v;
        if (params[i].byRef) {
            // The place is worked out once, before the call, and used for both the read and the
            // write-back. For a(i) with i = 2, the result goes to element 2 even if the procedure
            // sets i to 5.
            Place place = PlaceOf(*args[i]);
            v = Read(place);
            byRef.Add(i, std::move(place));
        } else {
            v = Val(*args[i]);
        }
        stack_.push_back(std::move(v));
    }
}

void Evaluator::WriteBack(ByRefs& byRef, size_t base) {
    byRef.ForEach([&](size_t param, const Place& place) { Write(place, std::move(stack_[base + param])); });
}

// A failure inside a member ends the run: the program's exceptions as they
// are, others with their message. A hook's exception passes untouched.
void Evaluator::CallHost(HostInvoker invoke, Object* self, Value* args, Value& result) {
    if (!invoke) throw RuntimeException(QStringLiteral("The script engine met a member it cannot call"));
    try {
        invoke(self, args, result);
    } catch (const HookEscape&) {
        throw;
    } catch (const RuntimeException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryException(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        throw RuntimeException(QString::fromUtf8(e.what()));
    } catch (abi::__forced_unwind&) {
        throw; // a thread being cancelled
    } catch (...) {
        throw RuntimeException(QStringLiteral("A function failed with an exception of an unknown kind"));
    }
}

Evaluator::Place Evaluator::PlaceOf(const Expr& e) {
    const Binding& b = checked_.nodes[size_t(e.id)].binding;
    Place p;
    switch (b.kind) {
    case BindingKind::Local: case BindingKind::Global:
        if (!b.element) {
            // An absolute stack index, so it stays right when frame_ moves and the stack grows.
            // Local 2 of a frame at 5 is slot 7, also while the callee's frame is active.
            p.slot = b.kind == BindingKind::Local ? frame_ + size_t(b.index) : size_t(b.index);
            return p;
        }
        if (e.kind != ExprKind::Call || e.As<CallExpr>().args.size() != 1) break;
        p.kind = Place::Kind::Element;
        p.array = SlotOf(b).Array();
        if (!p.array) break;
        p.index = IndexOf(*p.array, *e.As<CallExpr>().args.front());
        return p;
    case BindingKind::Member:
        if (!b.member || b.member->kind != MemberKind::Field) break;
        // Called only for its check: Read and Write use context_ without testing it again.
        Context(e);
        p.kind = Place::Kind::Field;
        p.field = b.member;
        return p;
    default: break;
    }
    Inconsistent(e);
}

Value Evaluator::Read(const Place& p) {
    switch (p.kind) {
    case Place::Kind::Slot: return stack_[p.slot];
    case Place::Kind::Element: return p.index < p.array->Items().size() ? p.array->Items()[p.index] : Value();
    case Place::Kind::Field: {
        Value value;
        CallHost(p.field->invoke, context_.get(), nullptr, value);
        return value;
    }
    }
    return {};
}

void Evaluator::Write(const Place& p, Value v) {
    switch (p.kind) {
    case Place::Kind::Slot: stack_[p.slot] = std::move(v); return;
    case Place::Kind::Element:
        // The array may hold fewer elements than when the place was noted; the value is then
        // dropped.
        if (p.index < p.array->Items().size()) p.array->Items()[p.index] = std::move(v);
        return;
    case Place::Kind::Field: {
        Value none;
        CallHost(p.field->store, context_.get(), &v, none);
        return;
    }
    }
}

} // namespace kavio::script
