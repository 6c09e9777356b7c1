// Compile errors: the number for each kind of fault, its 0-based line, its
// message, and how parsing goes on after one.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "runtime/script/ScriptParser.h"

#include <gtest/gtest.h>

using namespace kavio::script;

using kavio::test::ErrorPlaces;

// Runs short sources through the parser, and in one test through a whole engine, and compares what
// is reported with fixed text. Three of the tests walk a table, where a row holds a source with
// carriage returns as line ends and the expected report. Places read "line:number" and are joined
// with "|", so a missing, extra or misordered error changes the string and fails the row. The
// engine test adds that a source with errors produces no output at all.
TEST(ScriptCompileErrors, EachFaultHasItsNumberAndLine) {
    const struct {
        const char* label;
        const char* source;
        const char* place;
    } cases[] = {
        // 1: syntax
        {"operand missing", "x = 1\rx = 1 +", "1:1"},
        {"bracket not closed", "x = (1", "0:1"},
        {"stray token after a statement", "x = 1 2", "0:1"},
        {"As missing", "Dim a", "0:1"},
        {"no such statement", "Then", "0:1"},
        {"unterminated string", "x = \"abc", "0:1"},
        {"stray character", "x = 1 「", "0:1"},
        {"number run into a name", "x = 12abc", "0:1"},
        {"Next without For", "x = 1\rNext", "1:1"},
        {"End If without If", "End If", "0:1"},
        {"Else after Else", "If a Then\rElse\rElse\rEnd If", "2:1"},
        {"Next of another variable", "For i = 1 To 2\rNext j", "1:1"},
        {"If not closed", "x = 1\rIf a Then\r  x = 2", "1:1"},
        {"Sub not closed", "Sub S()\r  x = 1\rSub T()\rEnd Sub", "0:1"},
        {"Sub inside a block", "If a Then\rSub S()\rEnd Sub\rEnd If", "0:1|3:1"},
        {"Exit For outside For", "While a\r  Exit For\rWend", "1:1"},
        {"Exit in the main code", "Exit", "0:1"},
        {"Exit Sub in a Function", "Function F() As Integer\r  Exit Sub\rEnd Function", "1:1"},
        {"Function without result type", "Function F()\rEnd Function", "0:1"},
        {"block For in a one-line If", "If a Then For i = 1 To 2", "0:1"},
        {"empty argument", "Foo 1,,2", "0:1"},
        // 4: constructs the language does not offer
        {"Class", "x = 1\rClass Point\r  Dim x As Integer\r  Sub Move()\r  End Sub\rEnd Class\ry = 2", "1:4"},
        {"Interface", "Interface Shape\rEnd Interface", "0:4"},
        {"Module", "Module Tools\r  Sub S()\r  End Sub\rEnd Module", "0:4"},
        {"Event", "Event Changed()", "0:4"},
        {"Try", "Try\r  x = 1\rCatch e\r  x = 2\rEnd Try", "0:4"},
        {"Catch alone", "Catch e", "0:4"},
        {"Raise", "Raise err", "0:4"},
        {"New", "p = New Picture(1, 1)", "0:4"},
        {"End Class alone", "End Class", "0:4"},
        // 5: nesting beyond the limit
        {"brackets", nullptr, "0:5"},
        // 12: operators the language does not have
        {"power", "x = 2 ^ 3", "0:12"},
        {"compound assignment", "x += 1", "0:12"},
        {"double equals", "If a == b Then\rEnd If", "0:12"},
        {"member dot", "x = a.b", "0:12"},
        {"not sign", "x = !a", "0:12"},
        // 32, 33, 41: object words outside a class
        {"Self", "x = Self", "0:32"},
        {"Me", "Me.Close", "0:33"},
        {"Super", "y = 1\rSuper.Open", "1:41"},
        // 34: Return with a value outside a Function
        {"Return value in a Sub", "Sub S()\r  Return 1\rEnd Sub", "1:34"},
        {"Return value in the main code", "x = 1\rReturn x", "1:34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A null source stands for one too long to write in the table: 300 opening brackets, a 1
        // and 300 closing ones. The brackets balance, so the depth is the sole fault and error 5
        // the sole report.
        const QString source = c.source ? QString::fromUtf8(c.source) : "x = " + QString(300, u'(') + "1" + QString(300, u')');
        EXPECT_EQ(ErrorPlaces(source).join(u'|'), c.place);
    }
}

TEST(ScriptCompileErrors, MessageIsTheMeaningAndTheTokenFound) {
    const struct {
        const char* source;
        // The meaning comes first, then the offending token in corner brackets. Where the line
        // stops too early there is no token to quote, and 行末 takes its place; for an unclosed
        // block the token is the word that opened it.
        const char* message;
    } cases[] = {
        {"x = 2 ^ 3", "不明な演算子です「^」"},
        {"x = 1\rNext", "不明な構文です「Next」"},
        {"x = 1 +", "不明な構文です「行末」"},
        {"p = New Picture", "コンパイラが実装されていません「New」"},
        {"Sub S()\r  Return 1\rEnd Sub", "Sub内部のReturnに戻り値を指定する事はできません「Return」"},
        {"x = Me", "Meキーワードをクラスの外で使用する事はできません「Me」"},
        {"If a Then\r", "不明な構文です「If」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const ParseResult r = ParseScript(QString::fromUtf8(c.source));
        // Fatal on purpose, since the next line reads the first element. A failure here also skips
        // the remaining rows.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].message, QString::fromUtf8(c.message));
    }
    // The meaning can be looked up without parsing anything, which also covers a number like 28
    // that no source in this file provokes.
    EXPECT_EQ(CompileErrorMeaning(5), QString::fromUtf8("パーサスタックオーバフロー（式が長過ぎます）"));
    EXPECT_EQ(CompileErrorMeaning(28), QString::fromUtf8("クラスでないものから継承する事はできません"));
    // Numbers without a meaning give an empty text rather than a placeholder.
    for (int n : {0, 36, 37, 38, 39, 43}) EXPECT_TRUE(CompileErrorMeaning(n).isEmpty()) << n;
}

TEST(ScriptCompileErrors, ThreeErrorsGiveThreeReportsInOrderAndNothingRuns) {
    kavio::test::RecordingEngine engine;
    engine.SetSource("Print \"before\"\r"
                     "x = 1 +\r"
                     "If x Then\r"
                     "  y = 2 ^ 2\r"
                     "End If\r"
                     "Print \"after\"\r"
                     "z = Self");
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"1:1", "3:12", "6:32"}));
    // Guards the index on the next line.
    ASSERT_EQ(engine.errors.size(), 3u);
    EXPECT_EQ(engine.errors[1].message, QString::fromUtf8("不明な演算子です「^」"));
    // The first Print is valid and stands before any fault, so an engine that ran statements up to
    // the first error would have recorded "before".
    EXPECT_TRUE(engine.prints.isEmpty());
    // Compile errors arrive in their own list and must not be repeated as runtime errors.
    EXPECT_TRUE(engine.runtimeErrors.isEmpty());
}

TEST(ScriptCompileErrors, ParsingGoesOnAfterAFault) {
    const struct {
        const char* label;
        const char* source;
        const char* places;
    } cases[] = {
        {"the body of a block whose first line failed",
         "For i = 1 To\r  x = )\rNext\rWhile )\r  y = (\rWend", "0:1|1:1|3:1|4:1"},
        {"an unclosed If reported at its line, before later errors",
         "Sub S()\r  If a Then\r    x = 1\rEnd Sub\rx = (", "1:1|4:1"},
        {"an unclosed block inside another closes at the outer end",
         "For i = 1 To 2\r  While a\rNext\rx = 1 2", "1:1|3:1"},
        {"errors on every line", "a = \rb = \rc = ", "0:1|1:1|2:1"},
        {"a bad ElseIf keeps the rest", "If a Then\rElseIf Then\r  x = )\rEnd If", "1:1|2:1"},
        {"a skipped class hides nothing after it", "Class C\r  x = )\rEnd Class\rx = )", "0:4|3:1"},
        {"an unclosed class runs to the end", "Class C\r  x = )", "0:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ErrorPlaces(QString::fromUtf8(c.source)).join(u'|'), c.places);
    }
}
