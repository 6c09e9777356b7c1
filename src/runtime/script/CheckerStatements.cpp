/*
 * Walks the statements of a procedure or of the main code, checking their expressions and keeping
 * track of which variables are in scope. Simple statements run under one Guard each, while Dim and
 * the block statements guard their parts separately, so a fault in a head does not keep the body
 * from being checked. Since faults are caught at this level, scopes are opened and closed in pairs
 * without further cleanup. The current procedure, or -1 for the main code, decides where Dim puts
 * a variable and whether Return may carry a value.
 */
#include "runtime/script/Checker.h"

namespace kavio::script {

void Checker::Body(const Block& block) {
    for (const StmtPtr& s : block) {
        if (!s) {
            Report({0, err::Internal, QStringLiteral("statement missing")});
            continue;
        }
        Statement(*s);
    }
}

// The statements of a block of an If or a loop, in a scope of their own.
void Checker::Scoped(const Block& block) {
    // In the main code the open scope also tells Dim that it is inside a block, where a variable
    // is declared on the spot.
    OpenScope();
    Body(block);
    CloseScope();
}

void Checker::Statement(const Stmt& s) {
    switch (s.kind) {
    case StmtKind::Dim: return Dim(s.As<DimStmt>());
    case StmtKind::Assign: Guard(s.line, [&] { Assign(s.As<AssignStmt>()); }); return;
    case StmtKind::Call: Guard(s.line, [&] { CallStatement(s.As<CallStmt>()); }); return;
    case StmtKind::If: return If(s.As<IfStmt>());
    case StmtKind::For: return For(s.As<ForStmt>());
    case StmtKind::While: return While(s.As<WhileStmt>());
    case StmtKind::Do: return Do(s.As<DoStmt>());
    case StmtKind::Exit: return;
    case StmtKind::Return: Guard(s.line, [&] { Return(s.As<ReturnStmt>()); }); return;
    case StmtKind::Print: Guard(s.line, [&] { Print(s.As<PrintStmt>()); }); return;
    }
    Report({s.line, err::Internal, QStringLiteral("statement kind")});
}

void Checker::Dim(const DimStmt& s) {
    const bool topLevel = procedure_ < 0 && scopes_.empty();
    for (const VarDecl& v : s.vars) {
        // Guarded apart from the declaration, so a bad bound does not leave the variable
        // undeclared and its later uses in error. Bounds come first because the new name is not
        // yet visible in them.
        Guard(v.line, [&] { Bounds(v); });
        if (topLevel) {
            // Declared beforehand (DeclareGlobals); seen from here on.
            const auto it = globals_.find(NameKey(v.name));
            // With two top-level Dims of x, the table holds the first one; comparing node ids
            // keeps the second from marking it as seen.
            if (it != globals_.end() && it->declaration == v.id) it->seen = true;
            continue;
        }
        Guard(v.line, [&] { Declare(v, DeclaredType(v.typeName, v.isArray, v.line)); });
    }
}

// "Dim pts(n) As Integer": one bound, an Integer (elements 0 to n).
void Checker::Bounds(const VarDecl& v) {
    if (v.bounds.size() > 1) Fail(v.line, err::TooManyDimensions, v.name);
    for (const ExprPtr& b : v.bounds) {
        const Expr& bound = Need(b, v.line);
        const Type type = Expression(bound);
        // No conversion is recorded here, so a Double bound is an error, although a Double is
        // accepted as the index of an element.
        if (!type.IsScalar(TypeKind::Integer) && !type.IsError()) Fail(bound.line, err::BoundNotInteger, v.name);
    }
}

void Checker::Assign(const AssignStmt& s) {
    const Expr& target = Need(s.target, s.line);
    const Expr& value = Need(s.value, s.line);
    // The value is handed over unchecked: Resolve types it once it knows what the name stands for,
    // since its type helps to choose among assignment forms.
    switch (target.kind) {
    case ExprKind::Name: {
        const auto& name = target.As<NameExpr>();
        Resolve(Site{target, name.name, {}, false, Use::Assign, &value});
        return;
    }
    case ExprKind::Call: {
        const auto& call = target.As<CallExpr>();
        Resolve(Site{target, call.name, Args(call), true, Use::Assign, &value});
        return;
    }
    default: Fail(s.line, err::Internal, QStringLiteral("assignment target"));
    }
}

void Checker::CallStatement(const CallStmt& s) {
    const CallExpr& call = Need(s.call, s.line);
    Resolve(Site{call, call.name, Args(call), call.form == CallForm::Parens, Use::Statement});
}

void Checker::If(const IfStmt& s) {
    for (const IfBranch& b : s.branches) {
        Guard(b.line, [&] { Condition(Need(b.condition, b.line), QStringLiteral("If")); });
        // Each branch has its own scope, so a variable declared in one is unknown in the next.
        Scoped(b.body);
    }
    if (s.hasElse) Scoped(s.elseBody);
}

void Checker::For(const ForStmt& s) {
    Guard(s.line, [&] {
        const NameExpr& var = Need(s.variable, s.line);
        const Variable* v = FindVariable(var.name);
        if (!v) {
            // A name known as a procedure, member or built-in is no loop variable and gives a type
            // error; only a wholly unknown name is undeclared.
            const bool known = FindProcedure(var.name) >= 0 || (context_ && !context_->Named(var.name).empty()) ||
                               !builtins_.Named(var.name).empty();
            Fail(var.line, known ? err::TypeMismatch : err::Undeclared, var.name);
        }
        if (!v->type.IsNumeric() && !v->type.IsError()) Fail(var.line, err::TypeMismatch, var.name);
        // The loop variable does not go through Resolve, so its type and binding are recorded
        // here.
        NodeFacts& f = Facts(var);
        f.type = v->type;
        f.binding = {v->kind, v->slot};
        // Start and end must be present; the step may be null and is then skipped.
        const Expr* limits[] = {&Need(s.from, s.line), &Need(s.to, s.line), s.step.get()};
        for (const Expr* e : limits) {
            // Limits take the type of the variable: with an Integer i, "For i = 1 To 2.5" marks
            // 2.5 for narrowing to Integer.
            if (e) Convert(*e, Expression(*e), v->type, err::TypeMismatch, QStringLiteral("For"));
        }
    });
    Scoped(s.body);
}

void Checker::While(const WhileStmt& s) {
    Guard(s.line, [&] { Condition(Need(s.condition, s.line), QStringLiteral("While")); });
    Scoped(s.body);
}

void Checker::Do(const DoStmt& s) {
    LoopTest(s.head, s.line);
    Scoped(s.body);
    // The scope of the body is closed by now, so the test at the end cannot use variables declared
    // inside the loop.
    LoopTest(s.tail, s.loopLine);
}

void Checker::LoopTest(const kavio::script::LoopTest& test, int line) {
    if (!test.condition) return;
    Guard(line, [&] { Condition(*test.condition, test.until ? QStringLiteral("Until") : QStringLiteral("While")); });
}

void Checker::Condition(const Expr& e, const QString& token) {
    const Type type = Expression(e);
    if (!type.IsScalar(TypeKind::Boolean) && !type.IsError()) Fail(e.line, err::NotBoolean, token);
}

void Checker::Return(const ReturnStmt& s) {
    if (!s.value) return;
    const Procedure* proc = procedure_ >= 0 ? program_.procedures[size_t(procedure_)].get() : nullptr;
    // The main code has no procedure, so a value is refused there just as in a Sub.
    if (!proc || !proc->isFunction) Fail(s.line, err::ReturnValueInSub, QStringLiteral("Return"));
    // The result type was set when the headers were declared, so this works for any procedure
    // whatever the order of checking.
    Convert(*s.value, Expression(*s.value), checked_.procedures[size_t(procedure_)].result,
            err::IncompatibleAssignment, QStringLiteral("Return"));
}

// Print takes any single value: a number, text, Boolean or colour.
void Checker::Print(const PrintStmt& s) {
    if (!s.value) return;
    const Type type = Expression(*s.value);
    if (type.array) Fail(s.value->line, err::WholeArrayInExpression, QStringLiteral("Print"));
    if (type.kind == TypeKind::Object || type.kind == TypeKind::Nil) Fail(s.value->line, err::TypeMismatch, QStringLiteral("Print"));
}

} // namespace kavio::script
