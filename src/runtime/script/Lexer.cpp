/*
 * Turns source lines into one flat token list, a line at a time. For each line a short-lived lexer
 * walks a cursor from left to right, picks a scanner by the character it stands on, and appends to
 * the shared output; appending a token also moves the cursor past it, which is what makes the loop
 * advance. Scanning can stop early at a comment or an unclosed string, but the outer function
 * appends the line end, so it is present however the line stopped. Faulty text becomes a token too
 * and is left to the parser.
 */
#include "runtime/script/Lexer.h"

#include <QtCore/QHash>
#include <algorithm>
#include <cstring>
#include <limits>

namespace kavio::script {

namespace {

// Keys must be lower case ASCII, since words are folded by AsciiLower before the lookup. Rem is
// absent because Word handles it before looking here.
const QHash<QString, Keyword>& KeywordTable() {
    static const QHash<QString, Keyword> table = {
        {"dim", Keyword::Dim}, {"as", Keyword::As}, {"sub", Keyword::Sub},
        {"function", Keyword::Function}, {"end", Keyword::End}, {"byval", Keyword::ByVal},
        {"byref", Keyword::ByRef}, {"if", Keyword::If}, {"then", Keyword::Then},
        {"elseif", Keyword::ElseIf}, {"else", Keyword::Else}, {"for", Keyword::For},
        {"to", Keyword::To}, {"step", Keyword::Step}, {"next", Keyword::Next},
        {"while", Keyword::While}, {"wend", Keyword::Wend}, {"do", Keyword::Do},
        {"loop", Keyword::Loop}, {"until", Keyword::Until}, {"exit", Keyword::Exit},
        {"return", Keyword::Return}, {"print", Keyword::Print}, {"mod", Keyword::Mod},
        {"not", Keyword::Not}, {"and", Keyword::And}, {"or", Keyword::Or},
        {"xor", Keyword::Xor}, {"true", Keyword::True}, {"false", Keyword::False},
        {"nil", Keyword::Nil}, {"class", Keyword::Class}, {"interface", Keyword::Interface},
        {"module", Keyword::Module}, {"event", Keyword::Event}, {"try", Keyword::Try},
        {"catch", Keyword::Catch}, {"raise", Keyword::Raise}, {"new", Keyword::New},
        {"self", Keyword::Self}, {"me", Keyword::Me}, {"super", Keyword::Super},
    };
    return table;
}

// Only plain ASCII words are keywords: Unicode case folding must not turn a
// name like "\u212Aeyword" (Kelvin sign) into one.
QString AsciiLower(const QString& word) {
    QString lower;
    lower.reserve(word.size());
    for (QChar c : word) {
        if (c.unicode() > 0x7f) return {};
        lower.append(c.toLower());
    }
    return lower;
}

// Numbers take ASCII digits only. Other Unicode digits may continue a name but start neither a
// name nor a number, so one standing alone ends up as a Bad token.
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char32_t c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class LineLexer {
public:
    LineLexer(const QString& line, int index, std::vector<Token>& out)
        : s_(line), line_(index), out_(out) {}

    void Run() {
        while (true) {
            while (pos_ < s_.size() && QChar::isSpace(At(pos_))) pos_ += Width(pos_);
            if (pos_ >= s_.size()) return;
            const char32_t c = At(pos_);
            // Comments are tested before Sign is reached, so "//" cannot be read as two division
            // operators.
            if (c == '\'' || (c == '/' && At(pos_ + 1) == '/')) return;
            if (c == '"') {
                if (!String()) return;
            } else if (IsAsciiDigit(c) || (c == '.' && IsAsciiDigit(At(pos_ + 1)))) {
                Number();
            } else if (c == '&' && (At(pos_ + 1) == 'h' || At(pos_ + 1) == 'H')) {
                // Tested before Sign, so "&h" directly joined is read as hex even where a name was
                // meant: "a&height" gives the name a and the Bad token "&height", while "a &
                // height" gives an operator and two names.
                Hex();
            } else if (IsNameStart(c)) {
                if (!Word()) return;
            } else {
                Sign();
            }
        }
    }

private:
    // The code point at i (a surrogate pair decoded); 0 past the end.
    char32_t At(qsizetype i) const {
        // Answering 0 past the end lets the scanners look ahead without bounds checks, as 0 is
        // neither a digit nor a name part and so ends their loops.
        if (i >= s_.size()) return 0;
        const QChar c = s_.at(i);
        if (c.isHighSurrogate() && i + 1 < s_.size() && s_.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(c, s_.at(i + 1));
        return c.unicode();
    }
    int Width(qsizetype i) const { return At(i) > 0xffff ? 2 : 1; }
    static bool IsNameStart(char32_t c) { return c == '_' || QChar::isLetter(c); }
    static bool IsNamePart(char32_t c) { return IsNameStart(c) || QChar::isDigit(c); }
    qsizetype SkipNameParts(qsizetype i) const {
        while (i < s_.size() && IsNamePart(At(i))) i += Width(i);
        return i;
    }

    // The returned reference points into the output vector and holds only until the next push, so
    // callers fill in the token's value at once. The text is the exact source slice, quotes and
    // "&h" included.
    Token& Push(TokenKind kind, qsizetype start, qsizetype end) {
        Token t;
        t.kind = kind;
        t.line = line_;
        t.text = s_.mid(start, end - start);
        out_.push_back(std::move(t));
        pos_ = end;
        return out_.back();
    }

    // A string literal; false when it is not closed on its line (a Bad token
    // that takes the rest of the line).
    bool String() {
        const qsizetype start = pos_;
        QString value;
        qsizetype i = pos_ + 1;
        while (i < s_.size()) {
            if (s_.at(i) == u'"') {
                // A doubled quote is tested before a closing one. For the four characters """" the
                // middle pair adds one quote to the value, and the last, with nothing after it,
                // closes the literal.
                if (i + 1 < s_.size() && s_.at(i + 1) == u'"') {
                    value.append(u'"');
                    i += 2;
                    continue;
                }
                Push(TokenKind::String, start, i + 1).string = value;
                return true;
            }
            value.append(s_.at(i++));
        }
        Push(TokenKind::Bad, start, s_.size());
        return false;
    }

    // A sign is never part of the number; it comes as an operator token of its own.
    void Number() {
        const qsizetype start = pos_;
        qsizetype i = pos_;
        bool real = false;
        while (IsAsciiDigit(At(i))) ++i;
        if (At(i) == '.') {
            real = true;
            ++i;
            while (IsAsciiDigit(At(i))) ++i;
        }
        if (At(i) == 'e' || At(i) == 'E') {
            // The exponent is scanned with a separate index and accepted only if a digit follows.
            // In "1e" the index i stays on the e, which the name test below then turns into the
            // Bad token "1e".
            qsizetype j = i + 1;
            if (At(j) == '+' || At(j) == '-') ++j;
            if (IsAsciiDigit(At(j))) {
                real = true;
                while (IsAsciiDigit(At(j))) ++j;
                i = j;
            }
        }
        if (IsNamePart(At(i))) {  // "12abc": no number and no name
            Push(TokenKind::Bad, start, SkipNameParts(i));
            return;
        }
        const QString text = s_.mid(start, i - start);
        if (!real) {
            bool ok = false;
            const qulonglong v = text.toULongLong(&ok);
            // Whole numbers above 9223372036854775807 are not refused but fall through to the
            // conversion below, so 9223372036854775808 becomes a Real.
            if (ok && v <= qulonglong(std::numeric_limits<int64_t>::max())) {
                Push(TokenKind::Integer, start, i).integer = int64_t(v);
                return;
            }
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok) {  // beyond the range of a Double
            Push(TokenKind::Bad, start, i);
            return;
        }
        Push(TokenKind::Real, start, i).real = d;
    }

    // "&h" and 1 to 16 significant hex digits: the 64-bit pattern they spell.
    void Hex() {
        const qsizetype start = pos_;
        qsizetype i = pos_ + 2;
        uint64_t value = 0;
        int significant = 0;
        while (IsHexDigit(At(i))) {
            // Setting bit 0x20 folds upper case to lower: 'F' is 0x46, becomes 0x66, and minus 'a'
            // plus 10 gives 15.
            const int digit = IsAsciiDigit(At(i)) ? int(At(i) - '0') : int((At(i) | 0x20) - 'a' + 10);
            // Leading zeros are not counted, so padding a value with them does not use up the 16
            // digits.
            if (significant > 0 || digit != 0) ++significant;
            value = (value << 4) | uint64_t(digit);
            ++i;
        }
        // Beyond 16 significant digits the shift has already dropped high bits, so the value must
        // not be used.
        if (i == start + 2 || significant > 16 || IsNamePart(At(i))) {
            Push(TokenKind::Bad, start, SkipNameParts(i));
            return;
        }
        // The pattern is reinterpreted as signed: &hFFFFFFFFFFFFFFFF is -1.
        Push(TokenKind::Integer, start, i).integer = int64_t(value);
    }

    // A name or keyword; false at Rem, which comments out the rest of the line.
    bool Word() {
        const qsizetype start = pos_;
        const qsizetype end = SkipNameParts(pos_);
        const QString lower = AsciiLower(s_.mid(start, end - start));
        // The whole word is compared, so "Remark" remains a name.
        if (lower == u"rem") return false;
        const Keyword k = KeywordTable().value(lower, Keyword::None);
        Token& t = Push(k == Keyword::None ? TokenKind::Name : TokenKind::Keyword, start, end);
        t.keyword = k;
        return true;
    }

    void Sign() {
        const char32_t c = At(pos_);
        const char32_t d = At(pos_ + 1);
        // Operators of other languages, taken whole so that the report names them.
        static constexpr char foreign[][3] = {"==", "!=", "**", "+=", "-=", "*=", "/=", "\\=",
                                              "&=", "=>", "=<", "><", "<<", ">>", "||"};
        // These pairs go before the single signs, or "==" would pass as two Equal tokens. The
        // valid pairs "<>", "<=" and ">=" are not in the list and reach the switch.
        for (const char* f : foreign) {
            if (c == char32_t(f[0]) && d == char32_t(f[1])) {
                Push(TokenKind::UnknownOp, pos_, pos_ + 2);
                return;
            }
        }
        Op op = Op::None;
        int width = 1;
        switch (c) {
        case '(': op = Op::LParen; break;
        case ')': op = Op::RParen; break;
        case ',': op = Op::Comma; break;
        case '=': op = Op::Equal; break;
        case '+': op = Op::Plus; break;
        case '-': op = Op::Minus; break;
        case '*': op = Op::Star; break;
        case '/': op = Op::Slash; break;
        case '\\': op = Op::Backslash; break;
        case '&': op = Op::Ampersand; break;
        case '<':
            op = d == '>' ? Op::NotEqual : d == '=' ? Op::LessEqual : Op::Less;
            width = op == Op::Less ? 1 : 2;
            break;
        case '>':
            op = d == '=' ? Op::GreaterEqual : Op::Greater;
            width = op == Op::Greater ? 1 : 2;
            break;
        default: break;
        }
        if (op != Op::None) {
            Push(TokenKind::Operator, pos_, pos_ + width).op = op;
            return;
        }
        static constexpr char unknownSigns[] = "^%!~|?;:.#@${}[]`";
        // The zero test is needed because strchr also matches the terminator of the list; the 0x80
        // bound keeps wider code points away from its conversion to char.
        const bool unknown = c != 0 && c < 0x80 && std::strchr(unknownSigns, int(c)) != nullptr;
        // Using Width keeps a surrogate pair together in one token.
        Push(unknown ? TokenKind::UnknownOp : TokenKind::Bad, pos_, pos_ + Width(pos_));
    }

    const QString& s_;
    const int line_;
    std::vector<Token>& out_;
    qsizetype pos_ = 0;
};

} // namespace

// Gives None for Rem as well as for ordinary names.
Keyword KeywordOf(const QString& word) {
    return KeywordTable().value(AsciiLower(word), Keyword::None);
}

std::vector<Token> LexScript(const QStringList& lines) {
    std::vector<Token> out;
    qsizetype most = 1; // a token per character at most, and the line ends
    for (const QString& l : lines) most += l.size() + 1;
    // Only the first reservation is capped, at 16384 tokens; longer sources let the vector grow.
    out.reserve(size_t(std::min<qsizetype>(most, 1 << 14)));
    for (int i = 0; i < lines.size(); ++i) {
        LineLexer(lines.at(i), i, out).Run();
        // Appended for blank and comment lines too, so each source line has exactly one.
        Token eol;
        eol.kind = TokenKind::EndOfLine;
        eol.line = i;
        out.push_back(eol);
    }
    Token eos;
    eos.kind = TokenKind::EndOfSource;
    eos.line = lines.isEmpty() ? 0 : int(lines.size() - 1);
    out.push_back(eos);
    return out;
}

} // namespace kavio::script
