/*
 * Implements the text functions over UTF-8 bytes while scripts count in characters. Positions go
 * through TextOffset to become byte offsets, the bytes are cut or searched, and TextLength turns a
 * byte count back into characters. Mixing the two units would cut characters in half or report
 * wrong positions. Functions that can grow a text check the run's limit before they append.
 */
#include "runtime/script/BuiltinsParts.h"

#include "runtime/script/RunErrors.h"
#include "runtime/script/ScriptText.h"

#include <QtCore/QChar>

namespace kavio::script {

namespace {

QByteArray Chr(int64_t code) {
    // Surrogates are code points but no characters, and have no valid UTF-8 form.
    const bool character = code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t c = character ? char32_t(code) : U'\uFFFD';
    return QString::fromUcs4(&c, 1).toUtf8();
}

int64_t Asc(const QByteArray& s) {
    return s.isEmpty() ? 0 : int64_t(TextUnitAt(s.constBegin(), s.constEnd()).code);
}

QByteArray StrInteger(int64_t v) { return IntegerText(v); }
QByteArray StrDouble(double v) { return DoubleText(v); }
QByteArray StrBoolean(bool v) { return BooleanText(v); }
QByteArray StrColor(ScriptColor v) { return ColorText(v); }
double Val(const QByteArray& s) { return TextValue(s); }

QByteArray Hex(int64_t v) {
    // The cast to unsigned keeps the bit pattern, so -1 gives sixteen F digits and not a minus
    // sign.
    return QByteArray::number(qulonglong(v), 16).toUpper();
}

int64_t Len(const QByteArray& s) {
    return TextLength(s);
}

QByteArray Left(const QByteArray& s, int64_t n) {
    return s.left(TextOffset(s, n));
}

QByteArray Right(const QByteArray& s, int64_t n) {
    if (n <= 0) return {};
    const int64_t length = TextLength(s);
    // For "abcde" and n = 2, the cut starts after 5 - 2 = 3 characters and gives "de". The first
    // case keeps length - n from going negative.
    return n >= length ? s : s.mid(TextOffset(s, length - n));
}

QByteArray MidToEnd(const QByteArray& s, int64_t start) {
    return s.mid(TextOffset(s, start - 1));
}

QByteArray Mid(const QByteArray& s, int64_t start, int64_t length) {
    const qsizetype from = TextOffset(s, start - 1);
    // The length is counted from byte offset from, not from the start of s. Mid("abcdef", 3, 2)
    // has from = 2 and ends at offset 4, which gives "cd".
    return s.mid(from, TextOffset(s, length, from) - from);
}

int64_t InStrFrom(int64_t start, const QByteArray& s, const QByteArray& find) {
    // An empty find counts as absent.
    if (find.isEmpty()) return 0;
    const qsizetype at = FindText(s, find, TextOffset(s, start - 1));
    // The position is counted from the start of s even when the search began later. In "éa" the
    // "a" stands at byte 2, after one character, so the answer is 2.
    return at < 0 ? 0 : TextLength(QByteArrayView(s).first(at)) + 1;
}

int64_t InStr(const QByteArray& s, const QByteArray& find) {
    return InStrFrom(1, s, find);
}

QByteArray Uppercase(const QByteArray& s) {
    return MapText(s, [](char32_t c) { return QChar::toUpper(c); });
}

QByteArray Lowercase(const QByteArray& s) {
    return MapText(s, [](char32_t c) { return QChar::toLower(c); });
}

bool IsBlank(const TextUnit& u) {
    // Bytes that form no valid character are not blank, so Trim keeps them.
    return u.valid && QChar::isSpace(u.code);
}

QByteArray Trim(const QByteArray& s) {
    const char* end = s.constEnd();
    const char* first = s.constBegin();
    while (first < end && IsBlank(TextUnitAt(first, end))) first += TextUnitAt(first, end).size;
    const char* last = first; // the end of the last character that is no blank
    // Walks forward because characters differ in size. Inner blanks survive: in "a b " last moves
    // past "a", then past "b", and stays there. A text of blanks alone leaves first at end and
    // gives an empty result.
    for (const char* p = first; p < end;) {
        const TextUnit u = TextUnitAt(p, end);
        p += u.size;
        if (!IsBlank(u)) last = p;
    }
    return QByteArray(first, last - first);
}

QByteArray ReplaceAll(BuiltinScope& scope, const QByteArray& s, const QByteArray& find, const QByteArray& replacement) {
    // A match of no characters would never move the search on.
    if (find.isEmpty()) return s;
    QByteArray out;
    qsizetype from = 0;
    // The search resumes behind each match in s, so replacements are not searched again: "aaa"
    // with "aa" replaced by "b" gives "ba".
    for (qsizetype at = FindText(s, find, 0); at >= 0; at = FindText(s, find, from)) {
        // The match's length in this text: as many characters as find has.
        const qsizetype matched = TextOffset(s, TextLength(find), at) - at;
        CheckTextSize(int64_t(out.size()) + (at - from) + replacement.size(), scope.Limits());
        out.append(s.constData() + from, at - from).append(replacement);
        from = at + matched;
    }
    // The tail after the last match counts towards the limit too.
    CheckTextSize(int64_t(out.size()) + (s.size() - from), scope.Limits());
    return out.append(s.constData() + from, s.size() - from);
}

QString Input(BuiltinScope& scope) {
    return scope.Input();
}

} // namespace

// Overloads share a script name: Mid and InStr differ in the number of arguments, Str in the
// argument's type. InStrFrom takes its start first, as scripts write it.
void AddTextBuiltins(BuiltinBuilder& b) {
    b.Function<&Chr>(QStringLiteral("Chr"))
        .Function<&Asc>(QStringLiteral("Asc"))
        .Function<&StrInteger>(QStringLiteral("Str"))
        .Function<&StrDouble>(QStringLiteral("Str"))
        .Function<&StrBoolean>(QStringLiteral("Str"))
        .Function<&StrColor>(QStringLiteral("Str"))
        .Function<&Val>(QStringLiteral("Val"))
        .Function<&Hex>(QStringLiteral("Hex"))
        .Function<&Len>(QStringLiteral("Len"))
        .Function<&Left>(QStringLiteral("Left"))
        .Function<&Right>(QStringLiteral("Right"))
        .Function<&MidToEnd>(QStringLiteral("Mid"))
        .Function<&Mid>(QStringLiteral("Mid"))
        .Function<&InStr>(QStringLiteral("InStr"))
        .Function<&InStrFrom>(QStringLiteral("InStr"))
        .Function<&Uppercase>(QStringLiteral("Uppercase"))
        .Function<&Lowercase>(QStringLiteral("Lowercase"))
        .Function<&Trim>(QStringLiteral("Trim"))
        .ScopedFunction<&ReplaceAll>(QStringLiteral("ReplaceAll"))
        .ScopedFunction<&Input>(QStringLiteral("Input"));
}

} // namespace kavio::script
