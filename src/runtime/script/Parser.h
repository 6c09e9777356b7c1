// The recursive-descent parser behind ParseScript (ScriptParser.h). Internal
// to the engine; one object parses one source, on one thread.
//
// Faults of a line are thrown as Failure to where the line began, reported
// there, and parsing goes on at the next line; a block that is not closed is
// reported at its first line and ends where an enclosing block's end stands.
// Nesting is counted as it is entered and refused beyond kMaxNesting.
#pragma once

#include "runtime/script/ScriptParser.h"
#include "runtime/script/Token.h"

#include <functional>
#include <vector>

namespace kavio::script {

class Parser {
public:
    Parser(std::vector<Token> tokens, int lineCount);
    ParseResult Parse();

private:
    struct Failure {
        int line;
        int number;
        QString token;
    };

    enum class BlockKind { Main, Sub, Function, If, For, While, Do };
    // What a line starts with, as far as blocks are concerned.
    enum class LineStart { Other, EndIf, EndSub, EndFunction, Next, Wend, Loop, ElseIf, Else, Sub, Function, EndOfSource };
    struct OpenBlock {
        BlockKind kind;
        int line;
        QString opener;
    };

    // Counts one level of nesting for its lifetime; refuses (error 5) beyond
    // the limit.
    class Nest {
    public:
        Nest(int& depth, const Parser& parser, const Token& at);
        ~Nest() { --depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        int& depth_;
    };

    // Tokens (Parser.cpp)
    const Token& Peek(int ahead = 0) const;
    const Token& Take();
    bool Accept(Keyword k);
    bool Accept(Op o);
    void Expect(Keyword k);
    void Expect(Op o);
    QString ExpectName();
    bool AtLineStart() const;
    bool AtStatementEnd() const;
    void ExpectLineEnd();
    void FinishStatement();
    bool LineRest(const std::function<void()>& parse = {});
    void SkipLine();
    void SkipBlock();
    bool LineOpensBlock(size_t at) const;
    bool LineClosesBlock(size_t at) const;

    // Errors (Parser.cpp)
    [[noreturn]] void Fail(int number, const Token& at) const;
    [[noreturn]] void FailAt(const Token& at) const;
    static QString Shown(const Token& t);
    void Report(int line, int number, const QString& token);
    void Report(const Failure& f) { Report(f.line, f.number, f.token); }
    void ReportUnclosed(int line, const QString& opener) { Report(line, 1, opener); }
    bool TooDeep(const Token& opener);

    // Blocks (Parser.cpp)
    LineStart StartOfLine() const;
    static bool Ends(BlockKind kind, LineStart s);
    bool EndsOuter(LineStart s) const;
    LineStart ParseBlock(Block& out, BlockKind kind, const Token& opener);
    bool Body(Block& out, BlockKind kind, const Token& opener, LineStart closer);
    void ParseLine(Block& out);
    void ParseProcedure(Program& program);
    Param ParseParam();
    QString ExpectTypeName();

    // Statements (ParserStatements.cpp)
    void ParseStatement(Block& out);
    void ParseDim(Block& out);
    void ParseNameStatement(Block& out);
    void ParseIf(Block& out);
    void ParseBlockIf(IfStmt& stmt, const Token& opener, bool& complete);
    bool OpenLoop(const Token& opener);
    void ParseFor(Block& out);
    void ParseWhile(Block& out);
    void ParseDo(Block& out);
    LoopTest ParseLoopTest();
    void ParseExit(Block& out);
    void ParseReturn(Block& out);
    void ParsePrint(Block& out);
    void RefuseConstruct();
    BlockKind EnclosingProcedure() const;

    // Expressions (ParserExpressions.cpp)
    ExprPtr ParseExpression();
    ExprPtr ParseBinary(int minPrecedence);
    ExprPtr ParseUnary();
    ExprPtr ParsePrimary();
    std::vector<ExprPtr> ParseArguments();
    std::vector<ExprPtr> ParseCommandArguments();
    std::unique_ptr<CallExpr> MakeCall(const Token& name, CallForm form, std::vector<ExprPtr> args);
    void Seal(Expr& e, int childHeight, const Token& at) const;

    template <class T> std::unique_ptr<T> New(int line) {
        auto node = std::make_unique<T>();
        node->line = line;
        node->id = nextId_++;
        return node;
    }

    std::vector<Token> tokens_;
    int lineCount_;
    size_t pos_ = 0;
    int nextId_ = 0;
    int blockDepth_ = 0;      // blocks and one-line Ifs open around the statement
    int expressionDepth_ = 0; // parentheses, argument lists and unary operators
    int singleLine_ = 0;      // > 0 inside the statements of a one-line If
    std::vector<OpenBlock> open_;
    std::vector<CompileError> errors_;
};

} // namespace kavio::script
