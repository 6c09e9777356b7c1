/*
 * Parses one statement per call of ParseStatement and appends the finished node to the caller's
 * Block. Fail and FailAt give up the statement under way, while Report records an error and lets
 * parsing go on. When the head of a block is faulty, its body is still read for further errors and
 * for the closing line, but the node is not appended. The methods share two pieces of state:
 * singleLine_ counts the one-line Ifs around a statement, and open_ holds the enclosing blocks,
 * innermost last.
 */
#include "runtime/script/Parser.h"

#include <optional>

namespace kavio::script {

void Parser::ParseStatement(Block& out) {
    const Token& t = Peek();
    if (t.kind == TokenKind::Name) return ParseNameStatement(out);
    if (t.kind != TokenKind::Keyword) FailAt(t);
    switch (t.keyword) {
    case Keyword::Dim: return ParseDim(out);
    case Keyword::If: return ParseIf(out);
    case Keyword::For: return ParseFor(out);
    case Keyword::While: return ParseWhile(out);
    case Keyword::Do: return ParseDo(out);
    case Keyword::Exit: return ParseExit(out);
    case Keyword::Return: return ParseReturn(out);
    case Keyword::Print: return ParsePrint(out);
    case Keyword::Class: case Keyword::Interface: case Keyword::Module: case Keyword::Try:
        return RefuseConstruct();
    case Keyword::End: // "End Class", "End Try": what the language does not offer
        // Depends on the order of the Keyword enumerators: a keyword at or after Class is blamed
        // itself, as in "End Class"; otherwise the error falls on End.
        FailAt(Peek(1).kind == TokenKind::Keyword && Peek(1).keyword >= Keyword::Class ? Peek(1) : t);
    default:
        FailAt(t);
    }
}

// A block construct the language does not offer ("Class Foo" to "End Class"):
// one error 4, and the block is skipped whole.
void Parser::RefuseConstruct() {
    const Token& t = Peek();
    if (singleLine_ > 0 || !AtLineStart()) Fail(err::NotImplemented, t);
    Report(t.line, err::NotImplemented, Shown(t));
    SkipBlock();
}

void Parser::ParseDim(Block& out) {
    auto stmt = New<DimStmt>(Take().line);
    std::vector<VarDecl> pending; // names waiting for their "As T"
    while (true) {
        VarDecl v;
        v.line = Peek().line;
        v.id = nextId_++;
        v.name = ExpectName();
        if (Accept(Op::LParen)) {
            v.isArray = true;
            // "Dim a()" is an array with no bounds. Several bounds are accepted here, as "Dim a(2,
            // 3)" is refused by the checker (error 18).
            if (!Accept(Op::RParen)) {
                do {
                    v.bounds.push_back(ParseExpression());
                } while (Accept(Op::Comma));
                Expect(Op::RParen);
            }
        }
        pending.push_back(std::move(v));
        if (Accept(Keyword::As)) {
            const QString type = ExpectTypeName();
            // One type serves all names since the last "As": in "Dim a, b As Integer, c As String"
            // a and b become Integer, and c waits for String.
            for (VarDecl& p : pending) {
                p.typeName = type;
                stmt->vars.push_back(std::move(p));
            }
            // The entries have been moved from; left in place, they would be added again under the
            // next type.
            pending.clear();
            if (!Accept(Op::Comma)) break;
        } else if (!Accept(Op::Comma)) {
            FailAt(Peek()); // "As T" missing
        }
    }
    FinishStatement();
    out.push_back(std::move(stmt));
}

// A statement that starts with a name: an assignment ("X = 1",
// "Rof(X,Y) = v") or a call ("Grad", "KS_MsgBox("x")", "DrawPicture "bg",0,0").
void Parser::ParseNameStatement(Block& out) {
    const Token& name = Take();
    // Only the first "=" after the name assigns. The rest is an expression, so "X = Y = 1" stores
    // the result of comparing Y with 1.
    if (Accept(Op::Equal)) {
        auto stmt = New<AssignStmt>(name.line);
        auto target = New<NameExpr>(name.line);
        target->name = name.text;
        stmt->target = std::move(target);
        stmt->value = ParseExpression();
        FinishStatement();
        out.push_back(std::move(stmt));
        return;
    }
    std::unique_ptr<CallExpr> call;
    if (Peek().Is(Op::LParen)) {
        // What "(" means shows only after its ")": "=" makes an element assignment, the end of the
        // statement a call in brackets, and anything else calls for a second reading from this
        // mark.
        const size_t mark = pos_;
        std::vector<ExprPtr> args = ParseArguments();
        if (Accept(Op::Equal)) {
            auto stmt = New<AssignStmt>(name.line);
            stmt->target = MakeCall(name, CallForm::Parens, std::move(args));
            stmt->value = ParseExpression();
            FinishStatement();
            out.push_back(std::move(stmt));
            return;
        }
        if (AtStatementEnd()) {
            call = MakeCall(name, CallForm::Parens, std::move(args));
        } else {
            // "Foo (a) + 1, b": the parenthesis began the first argument.
            pos_ = mark;
            call = MakeCall(name, CallForm::Command, ParseCommandArguments());
        }
    } else if (AtStatementEnd()) {
        call = MakeCall(name, CallForm::Bare, {});
    } else {
        call = MakeCall(name, CallForm::Command, ParseCommandArguments());
    }
    FinishStatement();
    auto stmt = New<CallStmt>(name.line);
    stmt->call = std::move(call);
    out.push_back(std::move(stmt));
}

void Parser::ParseIf(Block& out) {
    const Token& opener = Peek();
    // Asked while the If is still the current token; when the answer is true, nothing is left to
    // parse here.
    if (TooDeep(opener)) return;
    const size_t start = pos_;
    Take();
    const Nest nest(blockDepth_, *this, opener); // below the limit: TooDeep said so

    auto stmt = New<IfStmt>(opener.line);
    // The first branch is the If itself; each ElseIf adds one behind it.
    stmt->branches.emplace_back();
    stmt->branches.back().line = opener.line;
    bool complete = true;
    try {
        stmt->branches.back().condition = ParseExpression();
        Expect(Keyword::Then);
    } catch (const Failure& f) {
        // A one-line If is lost with its line; the lines of a block If are
        // still parsed, for their own errors.
        if (singleLine_ > 0 || !LineOpensBlock(start)) throw;
        Report(f);
        SkipLine();
        complete = false;
    }
    // Text after Then makes a one-line If, with one statement for each side. After a faulty head
    // the line is already skipped, so the token here says nothing about the form.
    if (complete && !Peek().IsLineEnd()) {
        stmt->singleLine = true;
        {
            // While this count is up, statements inside refuse loops and block Ifs, which need
            // lines of their own. The braces end it before FinishStatement checks the end of this
            // If.
            const Nest inLine(singleLine_, *this, opener); // never deeper than the blocks
            ParseStatement(stmt->branches.back().body);
            // An Else goes to the innermost If, whose call sees it first: in "If a Then If b Then
            // X Else Y", Y runs when a is true and b is false.
            if (Peek().Is(Keyword::Else)) {
                stmt->hasElse = true;
                stmt->elseLine = Take().line;
                ParseStatement(stmt->elseBody);
            }
        }
        FinishStatement();
        out.push_back(std::move(stmt));
        return;
    }
    if (complete) {
        if (singleLine_ > 0) FailAt(Peek()); // a block If inside a one-line If
        ExpectLineEnd();
    }
    // Runs after a faulty head too, and may itself clear complete when an ElseIf line is faulty.
    ParseBlockIf(*stmt, opener, complete);
    if (complete) out.push_back(std::move(stmt));
}

void Parser::ParseBlockIf(IfStmt& stmt, const Token& opener, bool& complete) {
    // The line that ended the body is not taken yet: s only tells its kind, and the code below
    // takes its keywords.
    LineStart s = ParseBlock(stmt.branches.back().body, BlockKind::If, opener);
    while (s == LineStart::ElseIf) {
        IfBranch branch;
        branch.line = Take().line;
        // LineRest stands before "&& complete" on purpose: the other way round, an earlier fault
        // would short-circuit it and leave this line unparsed.
        complete = LineRest([&] {
            branch.condition = ParseExpression();
            Expect(Keyword::Then);
        }) && complete;
        // Added even when the condition failed, so that the body has a place to go; the whole If
        // is dropped later.
        stmt.branches.push_back(std::move(branch));
        s = ParseBlock(stmt.branches.back().body, BlockKind::If, opener);
    }
    if (s == LineStart::Else) {
        stmt.hasElse = true;
        stmt.elseLine = Take().line;
        LineRest();
        s = ParseBlock(stmt.elseBody, BlockKind::If, opener);
        while (s == LineStart::ElseIf || s == LineStart::Else) { // after the Else
            // The stray line is reported and skipped, and what follows is read into the Else body
            // so that the matching End If is still found.
            Report(Peek().line, err::Syntax, Shown(Peek()));
            SkipLine();
            s = ParseBlock(stmt.elseBody, BlockKind::If, opener);
        }
    }
    if (s == LineStart::EndIf) {
        // "End If" is two tokens.
        Take();
        Take();
        LineRest();
    } else {
        // The line that stopped the block is not taken, so an enclosing block can still use it as
        // its own end. The error goes to the line of the opening If.
        ReportUnclosed(opener.line, Shown(opener));
    }
}

// Takes the keyword that opens a loop; false when the loop was too deep and
// has been skipped.
bool Parser::OpenLoop(const Token& opener) {
    // A loop needs lines of its own, so "If a Then For ..." fails at the loop keyword.
    if (singleLine_ > 0) FailAt(opener);
    if (TooDeep(opener)) return false;
    Take();
    return true;
}

void Parser::ParseFor(Block& out) {
    const Token& opener = Peek();
    if (!OpenLoop(opener)) return;
    auto stmt = New<ForStmt>(opener.line);
    const bool complete = LineRest([&] {
        stmt->variable = New<NameExpr>(Peek().line);
        stmt->variable->name = ExpectName();
        Expect(Op::Equal);
        stmt->from = ParseExpression();
        Expect(Keyword::To);
        stmt->to = ParseExpression();
        // step stays null when no Step is written.
        if (Accept(Keyword::Step)) stmt->step = ParseExpression();
    });
    if (Body(stmt->body, BlockKind::For, opener, LineStart::Next)) {
        stmt->nextLine = Take().line;
        LineRest([&] {
            if (Peek().kind != TokenKind::Name) return;
            const Token& v = Take();
            // Names match without regard to case, so "Next I" closes "For i". After a faulty head
            // the variable's name may be empty, and comparing it would only add a second error.
            if (complete && v.text.compare(stmt->variable->name, Qt::CaseInsensitive) != 0) Fail(err::Syntax, v);
        });
    }
    if (complete) out.push_back(std::move(stmt));
}

void Parser::ParseWhile(Block& out) {
    const Token& opener = Peek();
    if (!OpenLoop(opener)) return;
    auto stmt = New<WhileStmt>(opener.line);
    const bool complete = LineRest([&] { stmt->condition = ParseExpression(); });
    if (Body(stmt->body, BlockKind::While, opener, LineStart::Wend)) {
        stmt->wendLine = Take().line;
        LineRest();
    }
    if (complete) out.push_back(std::move(stmt));
}

void Parser::ParseDo(Block& out) {
    const Token& opener = Peek();
    if (!OpenLoop(opener)) return;
    auto stmt = New<DoStmt>(opener.line);
    bool complete = LineRest([&] { stmt->head = ParseLoopTest(); });
    if (Body(stmt->body, BlockKind::Do, opener, LineStart::Loop)) {
        stmt->loopLine = Take().line;
        // Head and tail may both carry a test. As in ParseBlockIf, LineRest comes first so that
        // the tail is parsed even after a faulty head.
        complete = LineRest([&] { stmt->tail = ParseLoopTest(); }) && complete;
    }
    if (complete) out.push_back(std::move(stmt));
}

LoopTest Parser::ParseLoopTest() {
    // With neither While nor Until, nothing is taken and condition stays empty, as for a plain
    // "Do" or "Loop".
    LoopTest test;
    if (Accept(Keyword::While)) {
        test.condition = ParseExpression();
    } else if (Accept(Keyword::Until)) {
        test.until = true;
        test.condition = ParseExpression();
    }
    return test;
}

Parser::BlockKind Parser::EnclosingProcedure() const {
    // Walks from the innermost block outwards, passing over Ifs and loops; code in no procedure
    // counts as Main.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        if (it->kind == BlockKind::Sub || it->kind == BlockKind::Function || it->kind == BlockKind::Main)
            return it->kind;
    }
    return BlockKind::Main;
}

// "Exit [For|While|Do|Sub|Function]": the construct must enclose the
// statement within its procedure; a bare Exit leaves the innermost loop, or
// the procedure outside loops.
void Parser::ParseExit(Block& out) {
    const Token& exitToken = Take();
    auto stmt = New<ExitStmt>(exitToken.line);
    // Kept before the Accept chain moves on, so that an error can point at the word after Exit.
    const Token& what = Peek();
    std::optional<ExitKind> named;
    if (Accept(Keyword::For)) named = ExitKind::For;
    else if (Accept(Keyword::While)) named = ExitKind::While;
    else if (Accept(Keyword::Do)) named = ExitKind::Do;
    else if (Accept(Keyword::Sub)) named = ExitKind::Sub;
    else if (Accept(Keyword::Function)) named = ExitKind::Function;
    std::optional<ExitKind> found;
    for (auto it = open_.rbegin(); it != open_.rend() && !found; ++it) {
        std::optional<ExitKind> kind;
        switch (it->kind) {
        case BlockKind::For: kind = ExitKind::For; break;
        case BlockKind::While: kind = ExitKind::While; break;
        case BlockKind::Do: kind = ExitKind::Do; break;
        case BlockKind::Sub: kind = ExitKind::Sub; break;
        case BlockKind::Function: kind = ExitKind::Function; break;
        // Neither can be the target of an Exit: an If is passed over, and a bare Exit in main code
        // outside loops finds nothing and fails.
        case BlockKind::Main: case BlockKind::If: break;
        }
        const bool procedure = it->kind == BlockKind::Sub || it->kind == BlockKind::Function || it->kind == BlockKind::Main;
        // The first match is the innermost. For "Exit For" in a While inside a For, the While does
        // not match and the For does.
        if (kind && (!named || *named == *kind)) found = kind;
        // Stops the search at the procedure's edge, so "Exit Sub" within a Function finds nothing
        // and is an error at "Sub".
        if (procedure) break;
    }
    if (!found) Fail(err::Syntax, named ? what : exitToken);
    stmt->target = *found;
    FinishStatement();
    out.push_back(std::move(stmt));
}

void Parser::ParseReturn(Block& out) {
    const Token& returnToken = Take();
    auto stmt = New<ReturnStmt>(returnToken.line);
    if (!AtStatementEnd()) {
        stmt->value = ParseExpression();
        // Checked after the value is parsed, so a syntax error in the value is the one reported. A
        // Return without a value passes here in any procedure.
        if (EnclosingProcedure() != BlockKind::Function) Fail(err::ReturnValueInSub, returnToken);
    }
    FinishStatement();
    out.push_back(std::move(stmt));
}

void Parser::ParsePrint(Block& out) {
    auto stmt = New<PrintStmt>(Take().line);
    // A bare Print leaves value null.
    if (!AtStatementEnd()) stmt->value = ParseExpression();
    FinishStatement();
    out.push_back(std::move(stmt));
}

} // namespace kavio::script
