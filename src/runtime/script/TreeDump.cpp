/*
 * Walks the tree once, parents before children, and appends the text of each node to one string.
 * Statement and Expression pick the concrete node by its kind, write its row through Line and
 * descend into the children with a greater depth. Part writes the labels, such as Then, Step or
 * Until, that set a statement's pieces apart but have no node, so the annotator is not asked about
 * them. The depth travels as an argument, so the growing string is the only state the walk
 * changes.
 */
#include "runtime/script/TreeDump.h"

namespace kavio::script {

namespace {

// Doubles inner quotes as a script does, so the value a"b comes out as "a""b".
QString Quoted(const QString& s) {
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString ExitText(ExitKind k) {
    switch (k) {
    case ExitKind::For: return QStringLiteral("For");
    case ExitKind::While: return QStringLiteral("While");
    case ExitKind::Do: return QStringLiteral("Do");
    case ExitKind::Sub: return QStringLiteral("Sub");
    case ExitKind::Function: return QStringLiteral("Function");
    }
    return {};
}

QString FormText(CallForm f) {
    switch (f) {
    case CallForm::Bare: return QStringLiteral("bare");
    case CallForm::Parens: return QStringLiteral("parens");
    case CallForm::Command: return QStringLiteral("command");
    }
    return {};
}

// Good for one dump: out_ is not cleared, so a second Dump on the same object would append to the
// first text.
class Dumper {
public:
    explicit Dumper(const DumpAnnotator& annotate) : annotate_(annotate) {}

    QString Dump(const Program& program) {
        // Procedures and statements merged by line, as they stand.
        size_t p = 0, s = 0;
        while (p < program.procedures.size() || s < program.main.size()) {
            // The check for main being used up comes first, as main[s] must not be read then. If
            // the procedures have run out instead, this is false and the loop condition guarantees
            // a statement. On equal lines the statement goes first.
            const bool procFirst = s == program.main.size() ||
                                   (p < program.procedures.size() && program.procedures[p]->line < program.main[s]->line);
            if (procFirst) {
                Proc(*program.procedures[p++]);
            } else {
                Statement(*program.main[s++], 0);
            }
        }
        return out_;
    }

private:
    void Line(const Node& node, int depth, const QString& text) {
        out_ += QString::number(node.line).rightJustified(3) + u' ' + QString(depth * 2, u' ') + text;
        // Calling an empty std::function would throw, hence the test. An empty answer adds no
        // separating blank either, so such a row equals that of a dump without annotator.
        if (annotate_) {
            const QString extra = annotate_(node);
            if (!extra.isEmpty()) out_ += u' ' + extra;
        }
        out_ += u'\n';
    }
    // A line for a part of a statement that is no node of its own.
    void Part(int line, int depth, const QString& text) {
        out_ += QString::number(line).rightJustified(3) + u' ' + QString(depth * 2, u' ') + text + u'\n';
    }

    // Parameters and body both stand at depth 1; the word Param tells them apart. endLine, like
    // nextLine and wendLine of the loops, is not written, so a change in them alone leaves the
    // dump the same.
    void Proc(const Procedure& proc) {
        QString head = (proc.isFunction ? QStringLiteral("Function ") : QStringLiteral("Sub ")) + proc.name;
        if (proc.isFunction) head += QStringLiteral(" As ") + proc.resultType;
        Line(proc, 0, head);
        for (const Param& p : proc.params) {
            Line(p, 1, QStringLiteral("Param ") + (p.byRef ? QStringLiteral("ByRef ") : QStringLiteral("ByVal ")) + p.name +
                           (p.isArray ? QStringLiteral("()") : QString()) + QStringLiteral(" As ") + p.typeName);
        }
        Body(proc.body, 1);
    }

    void Body(const Block& block, int depth) {
        for (const StmtPtr& s : block) Statement(*s, depth);
    }

    void Statement(const Stmt& s, int depth) {
        switch (s.kind) {
        case StmtKind::Dim:
            Line(s, depth, QStringLiteral("Dim"));
            for (const VarDecl& v : s.As<DimStmt>().vars) {
                // The parentheses only mark an array. For pts(3) the row Integer 3 follows one
                // level below; for pts() nothing does.
                Line(v, depth + 1, QStringLiteral("Var ") + v.name + (v.isArray ? QStringLiteral("()") : QString()) +
                                       QStringLiteral(" As ") + v.typeName);
                for (const ExprPtr& b : v.bounds) Expression(*b, depth + 2);
            }
            return;
        case StmtKind::Assign: {
            const auto& a = s.As<AssignStmt>();
            Line(s, depth, QStringLiteral("Assign"));
            Expression(*a.target, depth + 1);
            Expression(*a.value, depth + 1);
            return;
        }
        case StmtKind::Call:
            Line(s, depth, QStringLiteral("CallStatement"));
            Expression(*s.As<CallStmt>().call, depth + 1);
            return;
        case StmtKind::If: return If(s.As<IfStmt>(), depth);
        // Variable, from and to have no labels, so their order identifies them: For i = 1 To 5
        // gives Name i, Integer 1, Integer 5. The optional step needs its label.
        case StmtKind::For: {
            const auto& f = s.As<ForStmt>();
            Line(s, depth, QStringLiteral("For"));
            Expression(*f.variable, depth + 1);
            Expression(*f.from, depth + 1);
            Expression(*f.to, depth + 1);
            if (f.step) {
                Part(f.step->line, depth + 1, QStringLiteral("Step"));
                Expression(*f.step, depth + 2);
            }
            Part(f.line, depth + 1, QStringLiteral("Do"));
            Body(f.body, depth + 2);
            return;
        }
        case StmtKind::While: {
            const auto& w = s.As<WhileStmt>();
            Line(s, depth, QStringLiteral("While"));
            Expression(*w.condition, depth + 1);
            Part(w.line, depth + 1, QStringLiteral("Do"));
            Body(w.body, depth + 2);
            return;
        }
        case StmtKind::Do: {
            const auto& d = s.As<DoStmt>();
            Line(s, depth, QStringLiteral("Do"));
            // Position shows when a test runs: the head test comes before the Do label, the tail
            // test after the body, with the line of the Loop. A test without a condition writes
            // nothing.
            Test(d.head, d.line, depth + 1);
            Part(d.line, depth + 1, QStringLiteral("Do"));
            Body(d.body, depth + 2);
            Test(d.tail, d.loopLine, depth + 1);
            return;
        }
        case StmtKind::Exit:
            Line(s, depth, QStringLiteral("Exit ") + ExitText(s.As<ExitStmt>().target));
            return;
        case StmtKind::Return:
            Line(s, depth, QStringLiteral("Return"));
            if (const auto& v = s.As<ReturnStmt>().value) Expression(*v, depth + 1);
            return;
        case StmtKind::Print:
            Line(s, depth, QStringLiteral("Print"));
            if (const auto& v = s.As<PrintStmt>().value) Expression(*v, depth + 1);
            return;
        }
    }

    void If(const IfStmt& s, int depth) {
        Line(s, depth, s.singleLine ? QStringLiteral("If one-line") : QStringLiteral("If"));
        bool first = true;
        // The If row stands for the first branch. An ElseIf label is level with its own condition
        // and Then: If a, ElseIf b gives Name a, Then, ElseIf, Name b, Then, all at depth + 1.
        for (const IfBranch& b : s.branches) {
            if (!first) Part(b.line, depth + 1, QStringLiteral("ElseIf"));
            first = false;
            Expression(*b.condition, depth + 1);
            Part(b.line, depth + 1, QStringLiteral("Then"));
            Body(b.body, depth + 2);
        }
        // Asks hasElse rather than looking at the body, so an Else without statements still shows.
        if (s.hasElse) {
            Part(s.elseLine, depth + 1, QStringLiteral("Else"));
            Body(s.elseBody, depth + 2);
        }
    }

    void Test(const LoopTest& t, int line, int depth) {
        if (!t.condition) return;
        Part(line, depth, t.until ? QStringLiteral("Until") : QStringLiteral("While"));
        Expression(*t.condition, depth + 1);
    }

    // Operators come before their operands, so indentation alone shows the grouping: a + (b * c)
    // gives Binary +, Name a, Binary *, then Name b and Name c one level deeper.
    void Expression(const Expr& e, int depth) {
        switch (e.kind) {
        case ExprKind::Literal: {
            const auto& l = e.As<LiteralExpr>();
            switch (l.literal) {
            case LiteralKind::Integer: return Line(e, depth, QStringLiteral("Integer ") + QString::number(l.integer));
            // 17 significant digits keep different doubles apart; 0.1 shows as
            // 0.10000000000000001. A whole value has no point, so only the word tells Double 2
            // from Integer 2.
            case LiteralKind::Double: return Line(e, depth, QStringLiteral("Double ") + QString::number(l.real, 'g', 17));
            case LiteralKind::String: return Line(e, depth, QStringLiteral("String ") + Quoted(l.string));
            case LiteralKind::Boolean:
                return Line(e, depth, l.boolean ? QStringLiteral("Boolean True") : QStringLiteral("Boolean False"));
            case LiteralKind::Nil: return Line(e, depth, QStringLiteral("Nil"));
            }
            return;
        }
        case ExprKind::Name: return Line(e, depth, QStringLiteral("Name ") + e.As<NameExpr>().name);
        case ExprKind::Call: {
            const auto& c = e.As<CallExpr>();
            Line(e, depth, QStringLiteral("Call ") + c.name + u' ' + FormText(c.form));
            for (const ExprPtr& a : c.args) Expression(*a, depth + 1);
            return;
        }
        case ExprKind::Unary: {
            const auto& u = e.As<UnaryExpr>();
            Line(e, depth, u.op == UnaryOp::Negate ? QStringLiteral("Negate") : QStringLiteral("Not"));
            return Expression(*u.operand, depth + 1);
        }
        case ExprKind::Binary: {
            const auto& b = e.As<BinaryExpr>();
            Line(e, depth, QStringLiteral("Binary ") + BinaryOpText(b.op));
            Expression(*b.left, depth + 1);
            return Expression(*b.right, depth + 1);
        }
        }
    }

    const DumpAnnotator& annotate_;
    QString out_;
};

} // namespace

QString DumpSyntaxTree(const Program& program, const DumpAnnotator& annotate) {
    return Dumper(annotate).Dump(program);
}

} // namespace kavio::script
