/*
 * Runs a script's statements by walking their tree. Exec hands each statement to its handler and
 * gets back a Flow: Normal goes on to the next statement, anything else climbs out of the
 * enclosing blocks until the loop it names turns it into Normal. Return climbs through all loops,
 * with result_ set beforehand. Types and bindings are looked up in checked_ by node id, so the
 * tree and checked_ must belong together. line_ follows the statement or condition under way,
 * because Run reports errors with it.
 */
#include "runtime/script/Evaluator.h"

#include "runtime/script/ScriptEngine.h"
#include "runtime/script/ScriptNumbers.h"
#include "runtime/script/ScriptText.h"

namespace kavio::script {

Evaluator::Flow Evaluator::Exec(const Block& block) {
    for (const StmtPtr& s : block) {
        const Flow flow = Exec(*s);
        if (flow != Flow::Normal) return flow;
    }
    return Flow::Normal;
}

Evaluator::Flow Evaluator::Exec(const Stmt& s) {
    line_ = s.line;
    switch (s.kind) {
    case StmtKind::Dim: Dim(s.As<DimStmt>()); return Flow::Normal;
    case StmtKind::Assign: Assign(s.As<AssignStmt>()); return Flow::Normal;
    case StmtKind::Call: {
        const CallExpr& call = *s.As<CallStmt>().call;
        Fetch(call, checked_.nodes[size_t(call.id)]);
        return Flow::Normal;
    }
    case StmtKind::If: return If(s.As<IfStmt>());
    case StmtKind::For: return For(s.As<ForStmt>());
    case StmtKind::While: return While(s.As<WhileStmt>());
    case StmtKind::Do: return Do(s.As<DoStmt>());
    case StmtKind::Exit:
        switch (s.As<ExitStmt>().target) {
        case ExitKind::For: return Flow::ExitFor;
        case ExitKind::While: return Flow::ExitWhile;
        case ExitKind::Do: return Flow::ExitDo;
        // The result is cleared, so a value left by an earlier Return cannot pass for this
        // procedure's.
        case ExitKind::Sub: case ExitKind::Function: result_ = Value(); return Flow::Return;
        }
        break;
    case StmtKind::Return: return Return(s.As<ReturnStmt>());
    case StmtKind::Print: Print(s.As<PrintStmt>()); return Flow::Normal;
    }
    Inconsistent(s);
}

// Each variable starts anew: zero, empty, or an array of elements 0 to its
// bound.
void Evaluator::Dim(const DimStmt& s) {
    for (const VarDecl& v : s.vars) {
        const NodeFacts& f = checked_.nodes[size_t(v.id)];
        Value value;
        // A bound of 4 gives five elements, 0 to 4, and -1 gives an empty array. An array declared
        // without a bound takes the ZeroOf path.
        if (f.type.array && !v.bounds.empty()) {
            const int64_t bound = Int(*v.bounds.front());
            if (bound < -1) throw OutOfBoundsException(QStringLiteral("The array bound %1 is below -1").arg(bound));
            // Adding 1 to INT64_MAX would overflow, so that bound is checked as it stands. The
            // check and the charge both come before the allocation.
            CheckArraySize(bound == INT64_MAX ? bound : bound + 1, limits_);
            Charge((bound + 1) * int64_t(sizeof(Value)));
            value = Value::OfArray(std::make_shared<ArrayValue>(f.type.kind, size_t(bound + 1)));
        } else {
            value = Value::ZeroOf(f.type);
        }
        // The slot is looked up only now, so no reference to it is held while the bound's
        // expression runs.
        SlotOf(f.binding) = std::move(value);
    }
}

void Evaluator::Assign(const AssignStmt& s) {
    const Expr& target = *s.target;
    const Binding& b = checked_.nodes[size_t(target.id)].binding;
    switch (b.kind) {
    case BindingKind::Local: case BindingKind::Global:
        if (b.element) {
            const ArrayRef array = SlotOf(b).Array(); // kept while the value is evaluated
            if (!array) Inconsistent(target);
            // The index is evaluated before the right side: in "a(f()) = g()" f runs first. If g
            // assigns another array to the variable, the element is still stored in the array held
            // here.
            const size_t index = IndexOf(*array, *target.As<CallExpr>().args.front());
            Value value = Val(*s.value);
            array->Items()[index] = std::move(value);
        } else if (AppendsToItself(b, *s.value)) {
            AppendInPlace(b, s.value->As<BinaryExpr>());
        } else {
            // The value is finished before the slot is looked up: the expression still reads the
            // old value, and if it throws, the variable is unchanged.
            Value value = Val(*s.value);
            SlotOf(b) = std::move(value);
        }
        return;
    case BindingKind::Member:
        if (!b.member) break;
        if (b.member->kind == MemberKind::Field) {
            Value value = Val(*s.value);
            Value none;
            // The store function takes the new value as its only argument. It gives no result, so
            // "none" just fills the parameter.
            CallHost(b.member->store, Context(target), &value, none);
            return;
        }
        if (b.member->kind == MemberKind::Assign) {
            // A target written without parentheses has no arguments of its own. The assigned value
            // travels separately, still unevaluated, as the last parameter of the assignment form.
            const std::span<const ExprPtr> args =
                target.kind == ExprKind::Call ? std::span<const ExprPtr>(target.As<CallExpr>().args) : std::span<const ExprPtr>();
            InvokeMember(*b.member, Context(target), args, s.value.get());
            return;
        }
        break;
    default:
        break;
    }
    Inconsistent(target);
}

// "s = s + e" (also "s = s & e", "s = s + a + b"): the text variable's
// leftmost operand is the variable itself.
bool Evaluator::AppendsToItself(const Binding& target, const Expr& value) const {
    // Joins nest to the left: "s + a + b" is "(s + a) + b", so two steps down the left side reach
    // s. A join that is not text, or whose result is converted, cannot be split into appends and
    // ends the search.
    const Expr* e = &value;
    while (e->kind == ExprKind::Binary) {
        const auto& join = e->As<BinaryExpr>();
        if (join.op != BinaryOp::Add && join.op != BinaryOp::Concat) return false;
        const NodeFacts& f = checked_.nodes[size_t(e->id)];
        if (!f.type.IsScalar(TypeKind::String) || f.convert != TypeKind::None) return false;
        e = join.left.get();
    }
    // With no join at all ("s = s") the plain assignment does the work.
    if (e == &value || e->kind != ExprKind::Name) return false;
    const NodeFacts& f = checked_.nodes[size_t(e->id)];
    return IsVariable(f.binding) && f.binding.kind == target.kind && f.binding.index == target.index &&
           f.type.IsScalar(TypeKind::String) && f.convert == TypeKind::None;
}

// The operands are evaluated in the order Join takes them, the variable's
// text first; then the variable lets go of its text, which is thereby held
// once and grows in place (amortised) instead of being copied whole on every
// pass of a loop that builds a text.
void Evaluator::AppendInPlace(const Binding& target, const BinaryExpr& join) {
    if (join.left->kind != ExprKind::Binary) { // "s = s + e", the usual case
        // The text is taken before the right side runs. If s is "a" and "s = s + f()" calls an f
        // that sets s to "x" and returns "b", the result is "ab".
        QByteArray text = SlotOf(target).String();
        const QByteArray tail = Text(*join.right);
        CheckTextSize(int64_t(text.size()) + tail.size(), limits_);
        // The variable is emptied only after the right side and the size check, since the right
        // side may read it and a failure in either must leave it intact.
        SlotOf(target) = Value();
        const int64_t before = TextBytes(text);
        text.append(tail);
        Charge(TextBytes(text) - before);
        SlotOf(target) = Value::OfString(std::move(text));
        return;
    }
    // Collected from the outermost join inwards: "s + a + b" gives b, a. The loop below therefore
    // runs backwards, to evaluate a before b.
    std::vector<const Expr*> tails;
    for (const Expr* e = &join; e->kind == ExprKind::Binary; e = e->As<BinaryExpr>().left.get())
        tails.push_back(e->As<BinaryExpr>().right.get());
    QByteArray text = SlotOf(target).String();
    std::vector<QByteArray> parts;
    parts.reserve(tails.size());
    int64_t size = text.size();
    for (auto it = tails.rbegin(); it != tails.rend(); ++it) {
        parts.push_back(Text(**it));
        size += parts.back().size();
        CheckTextSize(size, limits_);
    }
    SlotOf(target) = Value();
    const int64_t before = TextBytes(text);
    for (const QByteArray& part : parts) text.append(part);
    Charge(TextBytes(text) - before);
    SlotOf(target) = Value::OfString(std::move(text));
}

Evaluator::Flow Evaluator::If(const IfStmt& s) {
    for (const IfBranch& branch : s.branches) {
        // An ElseIf has a line of its own, and an error in its condition is reported there.
        line_ = branch.line;
        if (Bool(*branch.condition)) return Exec(branch.body);
    }
    return s.hasElse ? Exec(s.elseBody) : Flow::Normal;
}

// Tells a loop whether to stop after a pass; "out" is set only then. For a For loop, ExitFor
// becomes Normal and execution goes on after the loop, while ExitDo or Return is passed on to
// whatever encloses it.
bool Evaluator::Leaves(Flow flow, Flow own, Flow& out) {
    if (flow == Flow::Normal) return false;
    out = flow == own ? Flow::Normal : flow;
    return true;
}

// From, To and Step are evaluated once; the variable is read back after each
// pass, so the body may change it.
Evaluator::Flow Evaluator::For(const ForStmt& s) {
    const NodeFacts& variable = checked_.nodes[size_t(s.variable->id)];
    if (variable.type.IsScalar(TypeKind::Integer)) return ForInteger(s, variable.binding);
    if (variable.type.IsScalar(TypeKind::Double)) return ForDouble(s, variable.binding);
    Inconsistent(s);
}

Evaluator::Flow Evaluator::ForInteger(const ForStmt& s, const Binding& variable) {
    const int64_t from = Int(*s.from);
    const int64_t to = Int(*s.to);
    const int64_t step = s.step ? Int(*s.step) : 1;
    // Set after all three expressions, so "For i = 1 To i" still sees the old i as its end.
    SlotOf(variable) = Value::OfInteger(from);
    for (;;) {
        const int64_t v = SlotOf(variable).Integer();
        // A step of 0 counts as upwards. "For i = 1 To 3" leaves i at 4.
        if (step >= 0 ? v > to : v < to) return Flow::Normal;
        Flow out = Flow::Normal;
        if (Leaves(Exec(s.body), Flow::ExitFor, out)) return out;
        // Counts the pass even when the body is empty, so the step limit and interrupts reach such
        // a loop too.
        Tick();
        int64_t next = 0;
        // Past the end of the Integers the loop is over (the variable wraps).
        const bool past = __builtin_add_overflow(SlotOf(variable).Integer(), step, &next);
        SlotOf(variable) = Value::OfInteger(next);
        // Without this, a loop up to the largest Integer would wrap to the smallest, pass the test
        // above and start over.
        if (past) return Flow::Normal;
    }
}

Evaluator::Flow Evaluator::ForDouble(const ForStmt& s, const Binding& variable) {
    const double from = Dbl(*s.from);
    const double to = Dbl(*s.to);
    const double step = s.step ? Dbl(*s.step) : 1.0;
    SlotOf(variable) = Value::OfDouble(from);
    for (;;) {
        const double v = SlotOf(variable).Double();
        if (!(step >= 0 ? v <= to : v >= to)) return Flow::Normal; // NaN ends it too
        Flow out = Flow::Normal;
        if (Leaves(Exec(s.body), Flow::ExitFor, out)) return out;
        Tick();
        // Rounding adds up: from 0 to 0.3 by 0.1 the fourth value is 0.30000000000000004, so there
        // are three passes.
        SlotOf(variable) = Value::OfDouble(SlotOf(variable).Double() + step);
    }
}

Evaluator::Flow Evaluator::While(const WhileStmt& s) {
    for (;;) {
        // The body has moved line_ on, so it is set again before each test.
        line_ = s.line;
        if (!Bool(*s.condition)) return Flow::Normal;
        Flow out = Flow::Normal;
        if (Leaves(Exec(s.body), Flow::ExitWhile, out)) return out;
        Tick();
    }
}

// A test holds when the condition is true for While, false for Until.
Evaluator::Flow Evaluator::Do(const DoStmt& s) {
    for (;;) {
        if (s.head.condition) {
            line_ = s.line;
            // "Do While c" has until false and ends when c is false; "Do Until c" ends when c is
            // true.
            if (Bool(*s.head.condition) == s.head.until) return Flow::Normal;
        }
        Flow out = Flow::Normal;
        if (Leaves(Exec(s.body), Flow::ExitDo, out)) return out;
        if (s.tail.condition) {
            line_ = s.loopLine;
            if (Bool(*s.tail.condition) == s.tail.until) return Flow::Normal;
        }
        Tick();
    }
}

Evaluator::Flow Evaluator::Return(const ReturnStmt& s) {
    // Calls inside the expression may set result_ themselves; the assignment comes after them and
    // replaces what they left.
    result_ = s.value ? Val(*s.value) : Value();
    return Flow::Return;
}

void Evaluator::Print(const PrintStmt& s) {
    QByteArray text;
    if (s.value) {
        const Expr& e = *s.value;
        const NodeFacts& f = checked_.nodes[size_t(e.id)];
        // A conversion noted for the expression decides the form: an Integer converted to Double
        // is printed as a Double.
        switch (f.convert != TypeKind::None ? f.convert : f.type.kind) {
        case TypeKind::Integer: text = IntegerText(Int(e)); break;
        case TypeKind::Double: text = DoubleText(Dbl(e)); break;
        case TypeKind::Boolean: text = BooleanText(Bool(e)); break;
        case TypeKind::Color: text = ColorText(Val(e).Color()); break;
        case TypeKind::String: text = Text(e); break;
        default: Inconsistent(e);
        }
    }
    const QString shown = QString::fromUtf8(text);
    try {
        engine_.Print(shown);
    } catch (...) {
        // Wrapped so that Run rethrows the host's own exception instead of reporting it as a
        // script error.
        throw HookEscape{std::current_exception()};
    }
}

} // namespace kavio::script
