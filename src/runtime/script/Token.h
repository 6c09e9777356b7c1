// Tokens of the script language, as the lexer hands them to the parser.
//
// Plain values: any thread.
#pragma once

#include <QtCore/QString>
#include <cstdint>

namespace kavio::script {

enum class TokenKind {
    Name,        // letters, digits and "_", not a keyword
    Keyword,     // see Keyword
    Integer,     // 64-bit integer literal (decimal or &h hex)
    Real,        // decimal literal with a point or an exponent, or too big for 64 bits
    String,      // double-quoted literal; value without the quotes, "" made one quote
    Operator,    // see Op
    UnknownOp,   // an operator sign the language does not have ("^", "==", "+=", ".")
    Bad,         // text that forms no token (unterminated string, stray character)
    EndOfLine,   // ends every line of the source, the last one too
    EndOfSource, // after the last line's EndOfLine
};

// Words with a meaning of their own; written in any letter case.
enum class Keyword {
    None,
    Dim, As, Sub, Function, End, ByVal, ByRef,
    If, Then, ElseIf, Else, For, To, Step, Next, While, Wend, Do, Loop, Until,
    Exit, Return, Print, Mod, Not, And, Or, Xor, True, False, Nil,
    // Constructs the language does not offer.
    Class, Interface, Module, Event, Try, Catch, Raise, New,
    // Object words that have no meaning outside a class.
    Self, Me, Super,
};

enum class Op {
    None,
    LParen, RParen, Comma,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    Plus, Minus, Star, Slash, Backslash, Ampersand,
};

struct Token {
    TokenKind kind = TokenKind::EndOfSource;
    Keyword keyword = Keyword::None;
    Op op = Op::None;
    int line = 0;       // 0-based line of the source
    QString text;       // as written (for a string literal, with its quotes)
    QString string;     // value of a String literal
    int64_t integer = 0;
    double real = 0;

    bool Is(Keyword k) const { return kind == TokenKind::Keyword && keyword == k; }
    bool Is(Op o) const { return kind == TokenKind::Operator && op == o; }
    bool IsLineEnd() const { return kind == TokenKind::EndOfLine || kind == TokenKind::EndOfSource; }
};

// The keyword the word stands for, ignoring letter case; None for other words.
Keyword KeywordOf(const QString& word);

} // namespace kavio::script
