// The parser on the texts the program runs, and on each construct.
#include "GraphicsSampleTree.h"
#include "support/QtPrinters.h"
#include "ScriptSamples.h"
#include "runtime/script/ScriptParser.h"
#include "runtime/script/TreeDump.h"

#include <gtest/gtest.h>

#include <set>

using namespace kavio::script;

namespace {

// One "line:number message" row for each error, for the failure text of Parsed.
QString Errors(const ParseResult& r) {
    QStringList l;
    for (const CompileError& e : r.errors) l.append(QStringLiteral("%1:%2 %3").arg(e.line).arg(e.number).arg(e.message));
    return l.join(u'\n');
}

// The tree of a source that must parse cleanly.
std::unique_ptr<Program> Parsed(const QString& source) {
    ParseResult r = ParseScript(source);
    // An EXPECT, as ASSERT can't be used in a function that returns a value. The program is handed
    // back even after errors, so callers test the pointer before they use it.
    EXPECT_TRUE(r.errors.empty()) << qPrintable(source) << "\n" << qPrintable(Errors(r));
    // A member of a local isn't moved implicitly on return, and a unique_ptr can't be copied, so
    // the move has to be spelled out.
    return std::move(r.program);
}

// The dump without its line-number column, lines joined by "|".
QString Shape(const QString& source) {
    auto program = Parsed(source);
    // A missing tree gives an empty text, which then fails the caller's comparison instead of
    // crashing the test run.
    if (!program) return {};
    QStringList lines = DumpSyntaxTree(*program).split(u'\n', Qt::SkipEmptyParts);
    // Cuts the three-wide line number and the space after it and keeps the indent, which is two
    // spaces a level: "  0   Name x" becomes "  Name x".
    for (QString& l : lines) l = l.mid(4);
    return lines.join(u'|');
}

// An expression written back with a bracket around every operation.
QString Bracketed(const Expr& e) {
    // Brackets in the source leave no node of their own, so those written here show purely how the
    // tree nests. "1 + 2 * 3" is a + whose right side is a *, and comes back as "(1 + (2 * 3))".
    // Calls and literals get no extra bracket.
    switch (e.kind) {
    case ExprKind::Literal: {
        const auto& l = e.As<LiteralExpr>();
        if (l.literal == LiteralKind::Integer) return QString::number(l.integer);
        if (l.literal == LiteralKind::Double) return QString::number(l.real);
        if (l.literal == LiteralKind::String) return u'"' + l.string + u'"';
        if (l.literal == LiteralKind::Boolean) return l.boolean ? "True" : "False";
        return "Nil";
    }
    case ExprKind::Name: return e.As<NameExpr>().name;
    case ExprKind::Call: {
        QStringList args;
        for (const ExprPtr& a : e.As<CallExpr>().args) args.append(Bracketed(*a));
        return e.As<CallExpr>().name + u'(' + args.join(u',') + u')';
    }
    case ExprKind::Unary: {
        const auto& u = e.As<UnaryExpr>();
        return u'(' + QString(u.op == UnaryOp::Negate ? "-" : "Not ") + Bracketed(*u.operand) + u')';
    }
    case ExprKind::Binary: {
        const auto& b = e.As<BinaryExpr>();
        return u'(' + Bracketed(*b.left) + u' ' + BinaryOpText(b.op) + u' ' + Bracketed(*b.right) + u')';
    }
    }
    // Each kind returns inside the switch; this line only gives the function a value on the path
    // after it.
    return {};
}

// Every node of a tree, for checks over all of them.
struct Walker {
    // Plain pointers into the Program that was walked, so they hold only as long as that Program
    // lives.
    std::vector<const Node*> nodes;
    void Add(const Node& n) { nodes.push_back(&n); }
    // Adds the node itself before its operands, so a parent comes ahead of its children in the
    // list.
    void Expression(const Expr& e) {
        Add(e);
        switch (e.kind) {
        case ExprKind::Call: for (const ExprPtr& a : e.As<CallExpr>().args) Expression(*a); break;
        case ExprKind::Unary: Expression(*e.As<UnaryExpr>().operand); break;
        case ExprKind::Binary: Expression(*e.As<BinaryExpr>().left); Expression(*e.As<BinaryExpr>().right); break;
        // Literals and names have no children.
        default: break;
        }
    }
    void Body(const Block& b) { for (const StmtPtr& s : b) Statement(*s); }
    void Statement(const Stmt& s) {
        Add(s);
        switch (s.kind) {
        case StmtKind::Dim:
            // A VarDecl is a node with its own line and id although it is neither statement nor
            // expression, so it is added by hand, followed by its array bounds.
            for (const VarDecl& v : s.As<DimStmt>().vars) {
                Add(v);
                for (const ExprPtr& b : v.bounds) Expression(*b);
            }
            break;
        case StmtKind::Assign: Expression(*s.As<AssignStmt>().target); Expression(*s.As<AssignStmt>().value); break;
        case StmtKind::Call: Expression(*s.As<CallStmt>().call); break;
        case StmtKind::If:
            // If and each ElseIf are branches of one statement, each with a condition and a body.
            // The branch itself is no node, so only its parts are visited; the Else part stands
            // apart because it has no condition.
            for (const IfBranch& b : s.As<IfStmt>().branches) { Expression(*b.condition); Body(b.body); }
            Body(s.As<IfStmt>().elseBody);
            break;
        case StmtKind::For: {
            const auto& f = s.As<ForStmt>();
            Expression(*f.variable); Expression(*f.from); Expression(*f.to);
            // Null when the loop has no Step.
            if (f.step) Expression(*f.step);
            Body(f.body);
            break;
        }
        case StmtKind::While: Expression(*s.As<WhileStmt>().condition); Body(s.As<WhileStmt>().body); break;
        case StmtKind::Do: {
            const auto& d = s.As<DoStmt>();
            // A Do can have its test at the head, at the tail or nowhere, and the condition is
            // null where none was written.
            if (d.head.condition) Expression(*d.head.condition);
            Body(d.body);
            if (d.tail.condition) Expression(*d.tail.condition);
            break;
        }
        // A bare Return carries no value, and neither does a bare Print below.
        case StmtKind::Return: if (s.As<ReturnStmt>().value) Expression(*s.As<ReturnStmt>().value); break;
        case StmtKind::Print: if (s.As<PrintStmt>().value) Expression(*s.As<PrintStmt>().value); break;
        case StmtKind::Exit: break;
        }
    }
    // Parameters are nodes too and are added next to their procedure. A member named just Program
    // would hide the type that its own parameter needs, hence the underscore.
    void Program_(const Program& p) {
        for (const auto& proc : p.procedures) {
            Add(*proc);
            for (const Param& prm : proc->params) Add(prm);
            Body(proc->body);
        }
        Body(p.main);
    }
};

} // namespace

TEST(ScriptParser, ProgramTextsParseCleanly) {
    using namespace kavio::test;
    const struct {
        const char* label;
        QString source;
        // The count that lineCount must give, an empty source counting as one line. The joined
        // texts add up exactly, 12 + 54 or 12 + 1, which works because the parameter lines end
        // with a line end; otherwise their last line would run into the first of the script.
        int lines;
    } cases[] = {
        {"FolderViewer sample", FolderViewerSample(), 16},
        {"Graphics sample", GraphicsSample(), 54},
        {"template script", TemplateScript(), 1},
        {"parameter lines and template", ParameterLinesExample() + TemplateScript(), 13},
        {"parameter lines and Graphics sample", ParameterLinesExample() + GraphicsSample(), 12 + 54},
        {"no elements and template", ParameterLinesWithoutElements() + TemplateScript(), 7},
        {"empty source", QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto program = Parsed(c.source);
        ASSERT_TRUE(program);
        EXPECT_EQ(program->lineCount, c.lines);
    }
}

TEST(ScriptParser, GraphicsSampleTreeMatchesGolden) {
    auto program = Parsed(kavio::test::GraphicsSample());
    ASSERT_TRUE(program);
    // Compares the dump with its line-number column, which Shape cuts off, so a node that keeps
    // its form but moves to another line fails here.
    EXPECT_EQ(DumpSyntaxTree(*program), QString::fromUtf8(kavio::test::kGraphicsSampleTree));
}

TEST(ScriptParser, FolderViewerSampleTree) {
    // Not takes the whole comparison Path = "" as its operand, and the two + operators nest to the
    // left, so the inner one joins the opening text and Path.
    EXPECT_EQ(Shape(kavio::test::FolderViewerSample()),
              "Dim|  Var Path As String|Assign|  Name Path|  Name KS_SelectFolder|If|  Not|    Binary =|      Name Path|"
              "      String \"\"|  Then|    CallStatement|      Call Viewer_OpenNewViewer parens|        Name Path|"
              "    CallStatement|      Call KS_MsgBox parens|        Binary +|          Binary +|"
              "            String \"フォルダ「\"|            Name Path|          String \"」を開きました\"");
}

TEST(ScriptParser, ParameterLinesTree) {
    // A sign that the value lines need no grammar of their own: False is a Boolean literal, and
    // the color is an ordinary call of RGB with three Integer arguments.
    EXPECT_EQ(Shape(kavio::test::ParameterLinesExample()),
              "Dim|  Var IsPreviewRun As Boolean|Dim|  Var Radius As Integer|Dim|  Var Tint As Color|Dim|"
              "  Var Title As String|Assign|  Name IsPreviewRun|  Boolean False|Assign|  Name Radius|  Integer 12|"
              "Assign|  Name Tint|  Call RGB parens|    Integer 255|    Integer 128|    Integer 0|Assign|"
              "  Name Title|  String \"\"");
}

// Ids must be distinct and lie from 0 up to nodeCount, so a table of nodeCount entries can be
// indexed by them. Lines must lie within lineCount in the same way.
TEST(ScriptParser, EveryNodeHasItsLineAndAnId) {
    auto program = Parsed(kavio::test::ParameterLinesExample() + kavio::test::GraphicsSample());
    ASSERT_TRUE(program);
    Walker w;
    w.Program_(*program);
    std::set<int> ids;
    for (const Node* n : w.nodes) {
        EXPECT_GE(n->line, 0);
        EXPECT_LT(n->line, program->lineCount);
        EXPECT_GE(n->id, 0);
        EXPECT_LT(n->id, program->nodeCount);
        // insert reports false when the id is already in the set, which is how two nodes sharing
        // one are caught.
        EXPECT_TRUE(ids.insert(n->id).second) << "id " << n->id << " twice";
    }
    // Without this the test would also pass if the walker visited next to nothing, as the loop
    // above would have little to check.
    EXPECT_GT(ids.size(), 100u);
}

TEST(ScriptParser, OperatorsBindAsUsual) {
    const struct {
        const char* expression;
        const char* bracketed;
    } cases[] = {
        {"1 + 2 * 3", "(1 + (2 * 3))"},
        {"1 - 2 - 3", "((1 - 2) - 3)"},
        {"a / b * c", "((a / b) * c)"},
        {"a + b Mod c", "(a + (b Mod c))"},
        {"a Mod b \\ c", "(a Mod (b \\ c))"},
        {"a \\ b * c", "(a \\ (b * c))"},
        {"a & b + c", "(a & (b + c))"},
        {"a = b & c", "(a = (b & c))"},
        {"a <> b", "(a <> b)"},
        {"a <= b Or c >= d", "((a <= b) Or (c >= d))"},
        {"a < b And c > d", "((a < b) And (c > d))"},
        {"a Or b And c", "(a Or (b And c))"},
        {"a Xor b Or c", "((a Xor b) Or c)"},
        {"Not a = b", "(Not (a = b))"},
        {"Not a And b", "((Not a) And b)"},
        {"-a * b", "((-a) * b)"},
        {"- -a", "(-(-a))"},
        {"2 * -3", "(2 * (-3))"},
        {"(1 + 2) * 3", "((1 + 2) * 3)"},
        {"f(a, b + 1) * g()", "(f(a,(b + 1)) * g())"},
        {"x Or y = True", "(x Or (y = True))"},
        {"Nil", "Nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        // Only the first = of a statement assigns. With "x = " in front, "a = b & c" has to come
        // out as a comparison.
        auto program = Parsed(QStringLiteral("x = ") + c.expression);
        ASSERT_TRUE(program);
        // Stops the test before main[0] is used, should the text have been read as no statement or
        // as several.
        ASSERT_EQ(program->main.size(), 1u);
        EXPECT_EQ(Bracketed(*program->main[0]->As<AssignStmt>().value), c.bracketed);
    }
}

TEST(ScriptParser, LiteralsKeepTheirValues) {
    // Print holds its argument directly, so each value is the bare literal node. A negative number
    // would arrive as a Negate around it.
    auto program = Parsed("Print 9223372036854775807\rPrint &hFF\rPrint 2.5E-3\rPrint \"say \"\"hi\"\"\"\rPrint tRUE");
    ASSERT_TRUE(program);
    // The references point into program, which outlives all uses of the lambda.
    auto lit = [&](int i) -> const LiteralExpr& { return program->main[i]->As<PrintStmt>().value->As<LiteralExpr>(); };
    EXPECT_EQ(lit(0).integer, INT64_MAX);
    EXPECT_EQ(lit(1).integer, 255);
    EXPECT_EQ(lit(2).literal, LiteralKind::Double);
    // The decimal value has no exact binary form, so the comparison allows a few units in the last
    // place.
    EXPECT_DOUBLE_EQ(lit(2).real, 0.0025);
    EXPECT_EQ(lit(3).string, "say \"hi\"");
    EXPECT_TRUE(lit(4).boolean);
}

TEST(ScriptParser, StatementsTakeEveryCallAndAssignmentForm) {
    // The dump marks how a call was written: bare, parens or command. "Foo (1) + 2, 3" is a
    // command whose first argument is (1) + 2, not a call on (1), and "Foo -1" passes a negative
    // number instead of subtracting. Without brackets on the right of an assignment, Width stays a
    // Name; the target Rof(X, Y) is kept as a Call node.
    const struct {
        const char* source;
        // "Dim a, b As Integer" gives a the type of the next As in the list. An array bound
        // appears as a child of its variable, and empty brackets make an array without one. The
        // brackets of Print("a") leave no trace.
        const char* shape;
    } cases[] = {
        {"Grad", "CallStatement|  Call Grad bare"},
        {"KS_MsgBox(\"x\")", "CallStatement|  Call KS_MsgBox parens|    String \"x\""},
        {"Width()", "CallStatement|  Call Width parens"},
        {"DrawPicture \"bg\",0,0", "CallStatement|  Call DrawPicture command|    String \"bg\"|    Integer 0|    Integer 0"},
        {"Foo (1) + 2, 3", "CallStatement|  Call Foo command|    Binary +|      Integer 1|      Integer 2|    Integer 3"},
        {"Foo -1", "CallStatement|  Call Foo command|    Negate|      Integer 1"},
        {"W = Width", "Assign|  Name W|  Name Width"},
        {"W = Width()", "Assign|  Name W|  Call Width parens"},
        {"Rof(X, Y) = 10", "Assign|  Call Rof parens|    Name X|    Name Y|  Integer 10"},
        {"a = b = c", "Assign|  Name a|  Binary =|    Name b|    Name c"},
        {"Print", "Print"},
        {"Print(\"a\")", "Print|  String \"a\""},
        {"Print \"a\" & 1", "Print|  Binary &|    String \"a\"|    Integer 1"},
        {"Dim a, b As Integer, s As String",
         "Dim|  Var a As Integer|  Var b As Integer|  Var s As String"},
        {"Dim pts(n * 2) As Integer, free() As Integer",
         "Dim|  Var pts() As Integer|    Binary *|      Name n|      Integer 2|  Var free() As Integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Shape(QString::fromUtf8(c.source)), c.shape);
    }
}

TEST(ScriptParser, BlocksNestAndCarryTheirParts) {
    // A bare Exit is resolved while parsing to the innermost loop around it, so it turns into Exit
    // Do, Exit While or Exit For. An If doesn't count as something to leave. The test of a Do is
    // dumped before the body when it stands at the head and after it when it stands at the loop's
    // end.
    const struct {
        const char* source;
        const char* shape;
    } cases[] = {
        {"If a Then\r  x = 1\rElseIf b Then\r  x = 2\rElse\r  x = 3\rEnd If",
         "If|  Name a|  Then|    Assign|      Name x|      Integer 1|  ElseIf|  Name b|  Then|    Assign|      Name x|"
         "      Integer 2|  Else|    Assign|      Name x|      Integer 3"},
        {"If a Then x = 1 Else Foo 2",
         "If one-line|  Name a|  Then|    Assign|      Name x|      Integer 1|  Else|    CallStatement|"
         "      Call Foo command|        Integer 2"},
        {"If a Then If b Then Return", "If one-line|  Name a|  Then|    If one-line|      Name b|      Then|        Return"},
        {"For i = 10 To 1 Step -2\r  Exit For\rNext i",
         "For|  Name i|  Integer 10|  Integer 1|  Step|    Negate|      Integer 2|  Do|    Exit For"},
        {"While i < 3\r  i = i + 1\rWend",
         "While|  Binary <|    Name i|    Integer 3|  Do|    Assign|      Name i|      Binary +|        Name i|"
         "        Integer 1"},
        {"Do Until done\r  Exit\rLoop", "Do|  Until|    Name done|  Do|    Exit Do"},
        {"Do\r  If a Then Exit Do\rLoop While a",
         "Do|  Do|    If one-line|      Name a|      Then|        Exit Do|  While|    Name a"},
        {"For i = 1 To 2\r  While a\r    Exit\r  Wend\r  Exit\rNext", "For|  Name i|  Integer 1|  Integer 2|  Do|"
         "    While|      Name a|      Do|        Exit While|    Exit For"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Shape(QString::fromUtf8(c.source)), c.shape);
    }
}

TEST(ScriptParser, ProceduresStandBetweenStatements) {
    const QString source = "Show 1\r"
                           "Sub Show(ByVal n As Integer, ByRef c As Color, pts() As Integer)\r"
                           "  If n < 0 Then Exit Sub\r"
                           "  Exit\r"
                           "End Sub\r"
                           "x = Twice(2)\r"
                           "Function Twice(n As Double) As Double\r"
                           "  For i = 1 To 2\r"
                           "    Exit Function\r"
                           "  Next\r"
                           "  Return n * 2\r"
                           "End Function\r"
                           "Return";
    // The dump shows procedures at their place in the source. A parameter without a keyword is
    // ByVal, a bare Exit outside any loop becomes Exit Sub, and Exit Function within the For
    // leaves the function rather than the loop.
    EXPECT_EQ(Shape(source),
              "CallStatement|  Call Show command|    Integer 1|"
              "Sub Show|  Param ByVal n As Integer|  Param ByRef c As Color|  Param ByVal pts() As Integer|"
              "  If one-line|    Binary <|      Name n|      Integer 0|    Then|      Exit Sub|  Exit Sub|"
              "Assign|  Name x|  Call Twice parens|    Integer 2|"
              "Function Twice As Double|  Param ByVal n As Double|  For|    Name i|    Integer 1|    Integer 2|"
              "    Do|      Exit Function|  Return|    Binary *|      Name n|      Integer 2|"
              "Return");
    auto program = Parsed(source);
    ASSERT_TRUE(program);
    ASSERT_EQ(program->procedures.size(), 2u);
    EXPECT_EQ(program->procedures[0]->endLine, 4);
    EXPECT_EQ(program->procedures[1]->endLine, 11);
    // The call, the assignment and the final Return. Procedures are kept apart from main, so their
    // bodies add nothing to its size.
    EXPECT_EQ(program->main.size(), 3u);
}

TEST(ScriptParser, KeywordsAndCommentsIgnoreCaseAndPlace) {
    // The comment after THEN must not count as a statement, or the If would be taken for the
    // one-line form and the End If would be left over. Keywords match in any case, while names
    // such as the type "integer" keep their spelling.
    EXPECT_EQ(Shape("dIM a aS integer ' note\rIF a THEN rem note\r  a = 1 // note\rend IF\rrem all of it"),
              "Dim|  Var a As integer|If|  Name a|  Then|    Assign|      Name a|      Integer 1");
}

TEST(ScriptParser, AnnotatorAddsToNodeLines) {
    auto program = Parsed("x = 1");
    ASSERT_TRUE(program);
    // Called for each node dumped, with its result put after the node's text. The expected dump
    // also shows a parent numbered ahead of its children: Assign 0, Name 1, Integer 2.
    const QString dump = DumpSyntaxTree(*program, [](const Node& n) { return QStringLiteral("#%1").arg(n.id); });
    EXPECT_EQ(dump, "  0 Assign #0\n  0   Name x #1\n  0   Integer 1 #2\n");
}
