// Tokens and lines: the lexer and the line splitter the engine shares with
// whatever shows source lines by number.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "runtime/script/Lexer.h"
#include "runtime/script/ScriptLines.h"

#include <gtest/gtest.h>

using namespace kavio::script;

namespace {

// Splits first and lexes the resulting lines, so the line number of a token is an index into the
// same list that SplitScriptLines gives to whoever shows the source.
std::vector<Token> Lex(const QString& source) {
    return LexScript(SplitScriptLines(source));
}

// "kind:text" of each token of a one-line source, line ends left out.
QStringList Kinds(const QString& source) {
    // Indexed by int(t.kind), so the labels must stand in the declaration order of TokenKind. An
    // enumerator put in the middle without its label here would shift every name after it, and one
    // added at the end would index past the array.
    static const char* const names[] = {"Name", "Keyword", "Integer", "Real", "String", "Operator",
                                        "UnknownOp", "Bad", "EOL", "EOS"};
    QStringList l;
    for (const Token& t : Lex(source)) {
        // Each source line closes with an EndOfLine token and the whole with EndOfSource, even for
        // a one-line text; dropping them lets the tables below list just the tokens a reader sees.
        if (t.IsLineEnd()) continue;
        l.append(QString::fromLatin1(names[int(t.kind)]) + u':' + t.text);
    }
    return l;
}

} // namespace

// The list holds one entry more than there are line ends, so an empty source still gives one empty
// line and a final CR gives an empty last one. Only CR directly followed by LF pairs up: "a\n\rb"
// has two ends with an empty line between, and in "a\r\n\rb" the pair is taken first, leaving the
// second CR as an end of its own.
TEST(ScriptLines, EachLineEndCountsOnce) {
    const struct {
        const char* label;
        QString source;
        QStringList lines;
    } cases[] = {
        {"empty", "", {""}},
        {"one line", "a", {"a"}},
        {"CR", "a\rb", {"a", "b"}},
        {"LF", "a\nb", {"a", "b"}},
        {"CRLF is one end", "a\r\nb", {"a", "b"}},
        {"LF CR is two", "a\n\rb", {"a", "", "b"}},
        {"two CRs", "a\r\rb", {"a", "", "b"}},
        {"end at the end", "a\r", {"a", ""}},
        {"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"CRLF CR", "a\r\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the label is what tells which row
        // failed.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SplitScriptLines(c.source), c.lines);
    }
}

// The same script with each kind of line end: the same error lines, and the
// splitter shows the faulty line under the reported number.
TEST(ScriptLines, LineEndsGiveTheSameLineNumbers) {
    const QStringList lines = {"Dim a As Integer", "", "a = 1 +", "If a Then", "  a = )", "End If", "b = 2 ^ 2"};
    const struct {
        const char* label;
        QString source;
    } cases[] = {
        {"CR", lines.join("\r")},
        {"LF", lines.join("\n")},
        {"CRLF", lines.join("\r\n")},
        {"mixed", lines[0] + "\r\n" + lines[1] + "\r" + lines[2] + "\n" + lines[3] + "\r\n" + lines[4] + "\r" + lines[5] +
                      "\n" + lines[6]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        kavio::test::RecordingEngine engine;
        engine.SetSource(c.source);
        engine.Run();
        EXPECT_EQ(engine.ErrorPlaces(), QStringList({"2:1", "4:1", "6:12"}));
        const QStringList split = SplitScriptLines(c.source);
        EXPECT_EQ(split, lines);
        for (const auto& e : engine.errors) EXPECT_EQ(split.value(e.line), lines.value(e.line));
    }
}

TEST(ScriptLexer, TokensOfEachKind) {
    // The number rows sit on the edges. 9223372036854775807 is the last Integer and one more turns
    // into a Real; an exponent without digits is Bad. Hex may have leading zeros beyond 16 digits,
    // but a 17th significant digit makes the token Bad.
    const struct {
        const char* source;
        // Token text is kept as written, with its case, quotes and &h prefix. A minus sign is an
        // operator of its own, so "a=-1" ends in Integer:1, and operators foreign to the language,
        // such as == or +=, come out as one UnknownOp instead of two pieces.
        QStringList tokens;
    } cases[] = {
        {"dIM Path_2 aS String", {"Keyword:dIM", "Name:Path_2", "Keyword:aS", "Name:String"}},
        {"変数 = 名前", {"Name:変数", "Operator:=", "Name:名前"}},
        {"_x1 = \"a\"\"b\"", {"Name:_x1", "Operator:=", "String:\"a\"\"b\""}},
        {"a=-1", {"Name:a", "Operator:=", "Operator:-", "Integer:1"}},
        {"a<>b<=c>=d<e>f", {"Name:a", "Operator:<>", "Name:b", "Operator:<=", "Name:c", "Operator:>=", "Name:d",
                            "Operator:<", "Name:e", "Operator:>", "Name:f"}},
        {"x = a \\ b & c", {"Name:x", "Operator:=", "Name:a", "Operator:\\", "Name:b", "Operator:&", "Name:c"}},
        {"1 .5 1.5 1. 1e3 2.5E-3 1e", {"Integer:1", "Real:.5", "Real:1.5", "Real:1.", "Real:1e3", "Real:2.5E-3", "Bad:1e"}},
        {"9223372036854775807 9223372036854775808", {"Integer:9223372036854775807", "Real:9223372036854775808"}},
        {"&hff &H7FFFFFFFFFFFFFFF &h0000000000000000001", {"Integer:&hff", "Integer:&H7FFFFFFFFFFFFFFF",
                                                           "Integer:&h0000000000000000001"}},
        {"&h10000000000000000 &h &hFG 12ab", {"Bad:&h10000000000000000", "Bad:&h", "Bad:&hFG", "Bad:12ab"}},
        {"True false NIL", {"Keyword:True", "Keyword:false", "Keyword:NIL"}},
        {"a ^ b == c += d . e", {"Name:a", "UnknownOp:^", "Name:b", "UnknownOp:==", "Name:c", "UnknownOp:+=",
                                 "Name:d", "UnknownOp:.", "Name:e"}},
        {"a 「 b", {"Name:a", "Bad:「", "Name:b"}},
        {"x = \"open", {"Name:x", "Operator:=", "Bad:\"open"}},
        {"x = 1 // note", {"Name:x", "Operator:=", "Integer:1"}},
        {"x = 1 ' note", {"Name:x", "Operator:=", "Integer:1"}},
        {"x = 1 REM note", {"Name:x", "Operator:=", "Integer:1"}},
        {"Remark = \"//not a comment\"", {"Name:Remark", "Operator:=", "String:\"//not a comment\""}},
        // The Kelvin sign folds to "k" but no keyword is made of it.
        {"\u212Aeyword", {"Name:\u212Aeyword"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Kinds(QString::fromUtf8(c.source)), c.tokens);
    }
}

TEST(ScriptLexer, ValuesAndLines) {
    const std::vector<Token> t = Lex("a = &hFFFFFFFFFFFFFFFF\r\nb = \"x\"\"y\"\rc = 1.25\n");
    // Four tokens for each of the three written lines, an EndOfLine for the empty line after the
    // last LF, and EndOfSource: 4 + 4 + 4 + 1 + 1. It has to be an ASSERT because the fixed
    // indexes below rely on the size.
    ASSERT_EQ(t.size(), 14u);
    // Sixteen F digits set all 64 bits, which as a signed value is -1; hex literals cover the
    // whole bit pattern, not just the positive half.
    EXPECT_EQ(t[2].integer, -1);
    EXPECT_EQ(t[3].kind, TokenKind::EndOfLine);
    EXPECT_EQ(t[3].line, 0);
    // The value loses the outer quotes and has each doubled quote reduced to one, while the
    // token's text keeps them.
    EXPECT_EQ(t[6].string, "x\"y");
    EXPECT_EQ(t[6].line, 1);
    EXPECT_EQ(t[10].real, 1.25);
    EXPECT_EQ(t[10].line, 2);
    EXPECT_EQ(t[11].kind, TokenKind::EndOfLine);
    EXPECT_EQ(t[12].kind, TokenKind::EndOfLine); // the empty last line
    EXPECT_EQ(t[12].line, 3);
    EXPECT_EQ(t[13].kind, TokenKind::EndOfSource);
    // EndOfSource carries the number of the last line and not one past it, so an error reported
    // there still points at an existing line.
    EXPECT_EQ(t[13].line, 3);
    EXPECT_EQ(KeywordOf("ELSEIF"), Keyword::ElseIf);
    EXPECT_EQ(KeywordOf("Path"), Keyword::None);
}

// QString stores such a letter as two code units, and neither half alone is a letter, so the lexer
// must join them before it classifies. The emoji is a pair too but no letter, and has to give one
// Bad token rather than two halves.
TEST(ScriptLexer, NamesMayHoldLettersBeyondTheBasicPlane) {
    const QString name = QString::fromUtf8("x𠀋y"); // a CJK letter written as a surrogate pair
    EXPECT_EQ(Kinds(name + " = 1"), QStringList({"Name:" + name, "Operator:=", "Integer:1"}));
    EXPECT_EQ(Kinds(QString::fromUtf8("a 😀")), QStringList({"Name:a", QString::fromUtf8("Bad:😀")}));
}
