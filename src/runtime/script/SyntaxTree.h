// The syntax tree of a script, as the parser builds it.
//
// Every node carries the 0-based source line it starts on and an id unique
// within its Program (0 <= id < Program::nodeCount), so that later passes can
// keep what they learn about a node in a vector indexed by id. Expressions and
// statements are tagged by kind; As<T>() gives the concrete node. Children are
// owned by their parent; the Program owns everything.
//
// Names are kept as written; the language ignores letter case, so whoever
// looks one up compares case-insensitively. A tree that the parser handed out
// without errors is complete: no required child is null (the optional ones say
// so). No tree is deeper than about twice kMaxNesting, so walking it
// recursively is safe on any thread's stack.
//
// Immutable after parsing: any thread may read a tree, several at once.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavio::script {

// The deepest nesting the parser accepts: blocks inside blocks, parentheses,
// argument lists and unary operators inside each other, and the height of an
// expression's tree. Deeper sources get compile error 5.
inline constexpr int kMaxNesting = 200;

struct Node {
    int line = 0;
    int id = 0;
};

// A node of one of several kinds: kind tells which, As<T>() gives it.
template <class Kind> struct TaggedNode : Node {
    const Kind kind;
    virtual ~TaggedNode() = default;

    template <class T> const T& As() const {
        assert(kind == T::kKind);
        return static_cast<const T&>(*this);
    }
    template <class T> T& As() {
        assert(kind == T::kKind);
        return static_cast<T&>(*this);
    }

protected:
    explicit TaggedNode(Kind k) : kind(k) {}
};

// Expressions ------------------------------------------------------------

enum class ExprKind { Literal, Name, Call, Unary, Binary };

struct Expr : TaggedNode<ExprKind> {
    int height = 1; // nodes on the longest path down, this one included

protected:
    using TaggedNode::TaggedNode;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class LiteralKind { Integer, Double, String, Boolean, Nil };

struct LiteralExpr : Expr {
    static constexpr ExprKind kKind = ExprKind::Literal;
    LiteralExpr() : Expr(kKind) {}
    LiteralKind literal = LiteralKind::Nil;
    int64_t integer = 0;
    double real = 0;
    bool boolean = false;
    QString string;
    QByteArray bytes; // a String's UTF-8, as the script holds it
};

// A bare name in an expression: a variable, or a member or procedure called
// without arguments ("W = Width"); the checker tells which.
struct NameExpr : Expr {
    static constexpr ExprKind kKind = ExprKind::Name;
    NameExpr() : Expr(kKind) {}
    QString name;
};

// How a call was written.
enum class CallForm {
    Bare,    // statement "Grad": no arguments, no parentheses
    Parens,  // "KS_MsgBox("x")", "Width()", "pts(3)" (also an array element)
    Command, // statement "DrawPicture "bg",0,0": arguments without parentheses
};

// name(arguments): a call, or an element of an array (the checker tells
// which). As an assignment target, an array element or an assignment-form
// member ("Rof(X,Y) = v").
struct CallExpr : Expr {
    static constexpr ExprKind kKind = ExprKind::Call;
    CallExpr() : Expr(kKind) {}
    QString name;
    CallForm form = CallForm::Parens;
    std::vector<ExprPtr> args;
};

enum class UnaryOp { Negate, Not };

struct UnaryExpr : Expr {
    static constexpr ExprKind kKind = ExprKind::Unary;
    UnaryExpr() : Expr(kKind) {}
    UnaryOp op = UnaryOp::Negate;
    ExprPtr operand;
};

enum class BinaryOp {
    Add, Subtract, Multiply, Divide, IntDivide, Mod, Concat,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    And, Or, Xor,
};

struct BinaryExpr : Expr {
    static constexpr ExprKind kKind = ExprKind::Binary;
    BinaryExpr() : Expr(kKind) {}
    BinaryOp op = BinaryOp::Add;
    ExprPtr left, right;
};

// The operator as a script writes it ("+", "<>", "Mod", "And").
QString BinaryOpText(BinaryOp op);

// Statements -------------------------------------------------------------

enum class StmtKind { Dim, Assign, Call, If, For, While, Do, Exit, Return, Print };

struct Stmt : TaggedNode<StmtKind> {
protected:
    using TaggedNode::TaggedNode;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// One name declared by Dim: "X As Integer", "pts(n) As Integer" (bounds n),
// "pts() As Integer" (an array without bounds).
struct VarDecl : Node {
    QString name;
    bool isArray = false;
    std::vector<ExprPtr> bounds; // one per dimension written; empty without
    QString typeName;            // as written after As
};

struct DimStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Dim;
    DimStmt() : Stmt(kKind) {}
    std::vector<VarDecl> vars; // "Dim X,Y As Integer": X and Y, both Integer
};

// target = value; the target is a NameExpr or a CallExpr of form Parens.
struct AssignStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Assign;
    AssignStmt() : Stmt(kKind) {}
    ExprPtr target;
    ExprPtr value;
};

// A call as a statement, its result (if any) unused.
struct CallStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Call;
    CallStmt() : Stmt(kKind) {}
    std::unique_ptr<CallExpr> call;
};

// "If c Then" (block) or "ElseIf c Then": the condition and its statements.
struct IfBranch {
    int line = 0;
    ExprPtr condition;
    Block body;
};

struct IfStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::If;
    IfStmt() : Stmt(kKind) {}
    std::vector<IfBranch> branches; // the If, then each ElseIf, in order
    bool hasElse = false;
    int elseLine = 0;
    Block elseBody;
    bool singleLine = false; // "If c Then stmt [Else stmt]" on one line
};

struct ForStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::For;
    ForStmt() : Stmt(kKind) {}
    std::unique_ptr<NameExpr> variable;
    ExprPtr from, to;
    ExprPtr step; // null without Step
    Block body;
    int nextLine = 0;
};

struct WhileStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::While;
    WhileStmt() : Stmt(kKind) {}
    ExprPtr condition;
    Block body;
    int wendLine = 0;
};

// The test of "Do While c", "Do Until c", "Loop While c" or "Loop Until c";
// condition is null where none is written.
struct LoopTest {
    ExprPtr condition;
    bool until = false; // loop until the condition holds (else while it holds)
};

struct DoStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Do;
    DoStmt() : Stmt(kKind) {}
    LoopTest head; // tested before each pass
    Block body;
    LoopTest tail; // tested after each pass
    int loopLine = 0;
};

// What Exit leaves. The parser resolves a bare Exit to the innermost loop, or
// to the procedure when it stands in no loop, and checks that the construct
// encloses the statement (within the same procedure).
enum class ExitKind { For, While, Do, Sub, Function };

struct ExitStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Exit;
    ExitStmt() : Stmt(kKind) {}
    ExitKind target = ExitKind::For;
};

// Return [value]: ends the procedure, or the script in the main code. A value
// only stands in a Function (elsewhere compile error 34).
struct ReturnStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Return;
    ReturnStmt() : Stmt(kKind) {}
    ExprPtr value; // null without one
};

struct PrintStmt : Stmt {
    static constexpr StmtKind kKind = StmtKind::Print;
    PrintStmt() : Stmt(kKind) {}
    ExprPtr value; // null for a bare Print
};

// Procedures and the program ----------------------------------------------

struct Param : Node {
    QString name;
    bool byRef = false; // ByVal unless ByRef is written
    bool isArray = false;
    QString typeName;
};

struct Procedure : Node {
    bool isFunction = false;
    QString name;
    std::vector<Param> params;
    QString resultType; // Functions only
    Block body;
    int endLine = 0;
};

struct Program {
    // Subs and Functions, in source order; they may stand before, between or
    // after the main code's statements.
    std::vector<std::unique_ptr<Procedure>> procedures;
    // The statements outside procedures, in source order.
    Block main;
    int nodeCount = 0;
    int lineCount = 0; // lines of the source (SplitScriptLines)
};

} // namespace kavio::script
