// The checker behind CheckScript (ScriptChecker.h). Internal to the engine;
// one object checks one program, on one thread.
//
// A fault is thrown as Failure to the statement (or the head of a block) it
// stands in, reported there, and checking goes on with the next statement.
// The tree is walked recursively: the parser bounds its depth.
#pragma once

#include "runtime/script/ScriptChecker.h"

#include <QtCore/QHash>
#include <functional>
#include <optional>
#include <vector>

namespace kavio::script {

class Checker {
public:
    Checker(const Program& program, const HostClass* context, const HostClass& builtins);
    CheckResult Check();

private:
    struct Failure {
        int line;
        int number;
        QString token;
    };

    struct Variable {
        QString name;
        Type type;
        BindingKind kind = BindingKind::Global; // Global or Local
        int slot = 0;
        int declaration = -1; // the node id of its VarDecl or Param
        bool seen = true;     // a top-level global: its Dim has been met in the main code
    };

    // How a name is used.
    enum class Use { Value, Statement, Assign };

    // A use of a name: a bare name, a call, an array element.
    struct Site {
        const Expr& node;
        const QString& name;
        std::vector<const Expr*> args;
        bool brackets = false;  // written with brackets after the name
        Use use = Use::Value;
        const Expr* value = nullptr; // Use::Assign: the value assigned
        bool arrayAllowed = false;   // a whole array may stand here (an argument)
    };

    // An overload candidate: a host member or the script's procedure.
    struct Candidate {
        const std::vector<HostParam>* params;
        const HostMember* member; // null for a procedure
    };

    // Errors and facts (Checker.cpp)
    [[noreturn]] static void Fail(int line, int number, const QString& token);
    void Report(const Failure& f);
    bool Guard(int line, const std::function<void()>& check);
    NodeFacts& Facts(const Node& node);
    const Expr& Need(const ExprPtr& e, int line) const;
    template <class T> const T& Need(const std::unique_ptr<T>& p, int line) const {
        if (!p) Fail(line, err::Internal, QStringLiteral("node missing"));
        return *p;
    }

    // Declarations and scopes (CheckerScopes.cpp)
    void DeclareProcedures();
    void DeclareGlobals();
    Type DeclaredType(const QString& typeName, bool isArray, int line);
    void CheckUnique(const QString& name, int line) const;
    const Variable* FindVariable(const QString& name) const;
    int FindProcedure(const QString& name) const;
    void Declare(const VarDecl& v, Type type);
    void OpenScope() { scopes_.emplace_back(); }
    void CloseScope() { scopes_.pop_back(); }
    void CheckProcedure(int index);
    void CheckMainCode();

    // Statements (CheckerStatements.cpp)
    void Body(const Block& block);
    void Statement(const Stmt& s);
    void Dim(const DimStmt& s);
    void Bounds(const VarDecl& v);
    void Assign(const AssignStmt& s);
    void CallStatement(const CallStmt& s);
    void If(const IfStmt& s);
    void For(const ForStmt& s);
    void While(const WhileStmt& s);
    void Do(const DoStmt& s);
    void Return(const ReturnStmt& s);
    void Print(const PrintStmt& s);
    void Condition(const Expr& e, const QString& token);
    void LoopTest(const kavio::script::LoopTest& test, int line);
    void Scoped(const Block& block);

    // Expressions (CheckerExpressions.cpp)
    Type Expression(const Expr& e);
    Type Literal(const LiteralExpr& e);
    Type Unary(const UnaryExpr& e);
    Type Binary(const BinaryExpr& e);
    // Records the conversion that passes e (of type from) where `to` is
    // wanted; fails with `number` when there is none.
    void Convert(const Expr& e, Type from, Type to, int number, const QString& token);

    // Names and calls (CheckerCalls.cpp)
    Type Resolve(Site site);
    Type VariableSite(const Site& s, const Variable& v);
    Type FieldSite(const Site& s, const HostMember& field, BindingKind kind);
    Type ProcedureSite(const Site& s, int index);
    std::optional<Type> MemberSite(const Site& s, const std::vector<const HostMember*>& members, BindingKind kind,
                                   bool mayFallThrough);
    Type ElementIndex(const Site& s);
    std::vector<Type> ArgumentTypes(const Site& s);
    Type Argument(const Expr& e);
    int Choose(const Site& s, const std::vector<Candidate>& candidates, const std::vector<Type>& args);
    void PassArguments(const Site& s, const std::vector<HostParam>& params, const std::vector<Type>& args);
    bool IsVariable(const Expr& e);
    static std::vector<Candidate> CandidatesFor(const std::vector<const HostMember*>& members, Use use);
    static bool Serves(const std::vector<const HostMember*>& members, Use use, size_t count);
    static std::vector<const Expr*> Args(const CallExpr& call);

    const Program& program_;
    const HostClass* context_;
    const HostClass& builtins_;
    CheckedProgram checked_;
    std::vector<CompileError> errors_;

    QHash<QString, Variable> globals_; // top-level variables of the main code, by NameKey
    QHash<QString, int> procedures_;   // by NameKey
    std::vector<std::vector<Variable>> scopes_; // blocks open around the statement, innermost last
    int procedure_ = -1;                        // the procedure being checked; -1: the main code
};

} // namespace kavio::script
