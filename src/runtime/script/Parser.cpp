#include "runtime/script/Parser.h"

#include "runtime/script/Lexer.h"
#include "runtime/script/ScriptLines.h"

#include <algorithm>

namespace kavio::script {

ParseResult ParseScript(const QString& source) {
    const QStringList lines = SplitScriptLines(source);
    return Parser(LexScript(lines), int(lines.size())).Parse();
}

Parser::Parser(std::vector<Token> tokens, int lineCount) : tokens_(std::move(tokens)), lineCount_(lineCount) {
    if (tokens_.empty() || tokens_.back().kind != TokenKind::EndOfSource) tokens_.push_back(Token{});
}

ParseResult Parser::Parse() {
    auto program = std::make_unique<Program>();
    const Token start;
    open_.push_back({BlockKind::Main, 0, {}});
    while (ParseBlock(program->main, BlockKind::Main, start) != LineStart::EndOfSource) ParseProcedure(*program);
    open_.clear();
    program->nodeCount = nextId_;
    program->lineCount = lineCount_;
    // Unclosed blocks are reported at their first line once their end is
    // known; everything else comes in line order already.
    std::stable_sort(errors_.begin(), errors_.end(),
                     [](const CompileError& a, const CompileError& b) { return a.line < b.line; });
    return ParseResult{std::move(program), std::move(errors_)};
}

Parser::Nest::Nest(int& depth, const Parser& parser, const Token& at) : depth_(depth) {
    if (depth_ >= kMaxNesting) parser.Fail(err::TooDeep, at);
    ++depth_;
}

// Tokens ------------------------------------------------------------------

const Token& Parser::Peek(int ahead) const {
    return tokens_[std::min(pos_ + size_t(ahead), tokens_.size() - 1)];
}

const Token& Parser::Take() {
    const Token& t = tokens_[pos_];
    if (pos_ + 1 < tokens_.size()) ++pos_;
    return t;
}

bool Parser::Accept(Keyword k) {
    if (!Peek().Is(k)) return false;
    Take();
    return true;
}

bool Parser::Accept(Op o) {
    if (!Peek().Is(o)) return false;
    Take();
    return true;
}

void Parser::Expect(Keyword k) {
    if (!Accept(k)) FailAt(Peek());
}

void Parser::Expect(Op o) {
    if (!Accept(o)) FailAt(Peek());
}

QString Parser::ExpectName() {
    if (Peek().kind != TokenKind::Name) FailAt(Peek());
    return Take().text;
}

bool Parser::AtLineStart() const {
    return pos_ == 0 || tokens_[pos_ - 1].kind == TokenKind::EndOfLine;
}

bool Parser::AtStatementEnd() const {
    return Peek().IsLineEnd() || (singleLine_ > 0 && Peek().Is(Keyword::Else));
}

void Parser::ExpectLineEnd() {
    if (Peek().kind == TokenKind::EndOfSource) return;
    if (Peek().kind != TokenKind::EndOfLine) FailAt(Peek());
    Take();
}

// Inside a one-line If the statement ends before Else or the line end, which
// the If takes; elsewhere the statement takes its line end.
void Parser::FinishStatement() {
    if (singleLine_ > 0) {
        if (!AtStatementEnd()) FailAt(Peek());
        return;
    }
    ExpectLineEnd();
}

// Parses the rest of a line, then takes its end. A fault is reported and the
// line skipped (false), so that the lines of a block whose first or last
// line failed are still parsed for their own errors.
bool Parser::LineRest(const std::function<void()>& parse) {
    try {
        if (parse) parse();
        ExpectLineEnd();
        return true;
    } catch (const Failure& f) {
        Report(f);
        SkipLine();
        return false;
    }
}

void Parser::SkipLine() {
    while (Peek().kind != TokenKind::EndOfSource) {
        if (Take().kind == TokenKind::EndOfLine) return;
    }
}

// Skips the block whose first line is the current one, with every block
// inside it, counting lines that open and close blocks; never recursive.
void Parser::SkipBlock() {
    int open = 0;
    do {
        if (LineOpensBlock(pos_)) {
            ++open;
        } else if (LineClosesBlock(pos_)) {
            --open;
        }
        SkipLine();
    } while (open > 0 && Peek().kind != TokenKind::EndOfSource);
}

bool Parser::LineOpensBlock(size_t at) const {
    const Token& t = tokens_[at];
    if (t.kind != TokenKind::Keyword) return false;
    switch (t.keyword) {
    case Keyword::If: {
        size_t i = at;
        while (!tokens_[i + 1].IsLineEnd()) ++i;
        return tokens_[i].Is(Keyword::Then); // a one-line If opens nothing
    }
    case Keyword::For: case Keyword::While: case Keyword::Do: case Keyword::Sub:
    case Keyword::Function: case Keyword::Class: case Keyword::Interface:
    case Keyword::Module: case Keyword::Try:
        return true;
    default:
        return false;
    }
}

bool Parser::LineClosesBlock(size_t at) const {
    const Token& t = tokens_[at];
    if (t.Is(Keyword::End)) return !tokens_[at + 1].IsLineEnd();
    return t.Is(Keyword::Next) || t.Is(Keyword::Wend) || t.Is(Keyword::Loop);
}

// Errors ------------------------------------------------------------------

void Parser::Fail(int number, const Token& at) const {
    throw Failure{at.line, number, Shown(at)};
}

// Fails where the token cannot stand, with the number that tells best what
// the token is.
void Parser::FailAt(const Token& at) const {
    int number = err::Syntax;
    if (at.kind == TokenKind::UnknownOp) number = err::UnknownOperator;
    if (at.kind == TokenKind::Keyword) {
        switch (at.keyword) {
        case Keyword::Class: case Keyword::Interface: case Keyword::Module: case Keyword::Event:
        case Keyword::Try: case Keyword::Catch: case Keyword::Raise: case Keyword::New:
            number = err::NotImplemented;
            break;
        case Keyword::Self: number = err::SelfOutsideClass; break;
        case Keyword::Me: number = err::MeOutsideClass; break;
        case Keyword::Super: number = err::SuperOutsideClass; break;
        default: break;
        }
    }
    Fail(number, at);
}

QString Parser::Shown(const Token& t) {
    if (t.kind == TokenKind::EndOfLine) return EndOfLineToken();
    if (t.kind == TokenKind::EndOfSource) return EndOfSourceToken();
    return t.text;
}

void Parser::Report(int line, int number, const QString& token) {
    errors_.push_back(MakeCompileError(line, number, token));
}

// A block opener met beyond the nesting limit: reported, and the block
// skipped whole when it starts its line (true); within a line, a Failure.
bool Parser::TooDeep(const Token& opener) {
    if (blockDepth_ < kMaxNesting) return false;
    if (!AtLineStart() || singleLine_ > 0) Fail(err::TooDeep, opener);
    Report(opener.line, err::TooDeep, Shown(opener));
    SkipBlock();
    return true;
}

// Blocks ------------------------------------------------------------------

Parser::LineStart Parser::StartOfLine() const {
    const Token& t = Peek();
    if (t.kind == TokenKind::EndOfSource) return LineStart::EndOfSource;
    if (t.kind != TokenKind::Keyword) return LineStart::Other;
    switch (t.keyword) {
    case Keyword::End:
        if (Peek(1).Is(Keyword::If)) return LineStart::EndIf;
        if (Peek(1).Is(Keyword::Sub)) return LineStart::EndSub;
        if (Peek(1).Is(Keyword::Function)) return LineStart::EndFunction;
        return LineStart::Other;
    case Keyword::Next: return LineStart::Next;
    case Keyword::Wend: return LineStart::Wend;
    case Keyword::Loop: return LineStart::Loop;
    case Keyword::ElseIf: return LineStart::ElseIf;
    case Keyword::Else: return LineStart::Else;
    case Keyword::Sub: return LineStart::Sub;
    case Keyword::Function: return LineStart::Function;
    default: return LineStart::Other;
    }
}

bool Parser::Ends(BlockKind kind, LineStart s) {
    switch (kind) {
    case BlockKind::Main: return s == LineStart::Sub || s == LineStart::Function;
    case BlockKind::Sub: return s == LineStart::EndSub;
    case BlockKind::Function: return s == LineStart::EndFunction;
    case BlockKind::If: return s == LineStart::ElseIf || s == LineStart::Else || s == LineStart::EndIf;
    case BlockKind::For: return s == LineStart::Next;
    case BlockKind::While: return s == LineStart::Wend;
    case BlockKind::Do: return s == LineStart::Loop;
    }
    return false;
}

// Whether a block around the innermost one ends at s, which then leaves the
// innermost unclosed. ElseIf and Else belong to the innermost If alone.
bool Parser::EndsOuter(LineStart s) const {
    if (s == LineStart::ElseIf || s == LineStart::Else) return false;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
        if (Ends(open_[i].kind, s)) return true;
    }
    return false;
}

// Parses the lines of a block up to the line that ends it or an enclosing
// block, or the end of the source; that line is left for the caller.
Parser::LineStart Parser::ParseBlock(Block& out, BlockKind kind, const Token& opener) {
    const bool nested = kind != BlockKind::Main; // Main is always open_[0]
    if (nested) open_.push_back({kind, opener.line, Shown(opener)});
    LineStart s;
    while (true) {
        s = StartOfLine();
        if (s == LineStart::EndOfSource) break;
        if (s != LineStart::Other) {
            if (Ends(kind, s) || EndsOuter(s)) break;
            Report(Peek().line, err::Syntax, Shown(Peek()));
            SkipLine();
            continue;
        }
        ParseLine(out);
    }
    if (nested) open_.pop_back();
    return s;
}

void Parser::ParseLine(Block& out) {
    if (Peek().kind == TokenKind::EndOfLine) {
        Take();
        return;
    }
    try {
        ParseStatement(out);
    } catch (const Failure& f) {
        Report(f);
        SkipLine();
    }
}

// Parses the lines of a block, one level deeper, up to its end. True when
// the end is the line `closer`, which is left to the caller; otherwise the
// block is reported unclosed.
bool Parser::Body(Block& out, BlockKind kind, const Token& opener, LineStart closer) {
    ++blockDepth_;
    const LineStart s = ParseBlock(out, kind, opener);
    --blockDepth_;
    if (s == closer) return true;
    ReportUnclosed(opener.line, Shown(opener));
    return false;
}

void Parser::ParseProcedure(Program& program) {
    const Token& opener = Take();
    const bool isFunction = opener.Is(Keyword::Function);
    auto proc = New<Procedure>(opener.line);
    proc->isFunction = isFunction;
    const bool complete = LineRest([&] {
        proc->name = ExpectName();
        if (Accept(Op::LParen) && !Accept(Op::RParen)) {
            do {
                proc->params.push_back(ParseParam());
            } while (Accept(Op::Comma));
            Expect(Op::RParen);
        }
        if (isFunction) {
            Expect(Keyword::As);
            proc->resultType = ExpectTypeName();
        }
    });
    const BlockKind kind = isFunction ? BlockKind::Function : BlockKind::Sub;
    if (Body(proc->body, kind, opener, isFunction ? LineStart::EndFunction : LineStart::EndSub)) {
        proc->endLine = Take().line;
        Take();
        LineRest();
    }
    if (complete) program.procedures.push_back(std::move(proc));
}

Param Parser::ParseParam() {
    Param p;
    p.line = Peek().line;
    p.id = nextId_++;
    if (Accept(Keyword::ByRef)) {
        p.byRef = true;
    } else {
        Accept(Keyword::ByVal);
    }
    p.name = ExpectName();
    if (Accept(Op::LParen)) {
        Expect(Op::RParen);
        p.isArray = true;
    }
    Expect(Keyword::As);
    p.typeName = ExpectTypeName();
    return p;
}

QString Parser::ExpectTypeName() {
    return ExpectName();
}

} // namespace kavio::script
