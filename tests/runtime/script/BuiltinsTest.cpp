// The built-in functions as scripts call them, and the language reference
// that describes them.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "fakes/FakeViewerContexts.h"

#include "runtime/DataPaths.h"
#include "runtime/script/Builtins.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

using kavio::test::RunSource;

namespace {

// What "Print <expression>" prints.
QString Printed(const QString& expression) {
    // Lines end in a carriage return. The array a has the bound 2 and e is empty, so a row can use
    // both: UBound(a) + UBound(e) is 2 + -1 = 1.
    const auto outcome = RunSource("Dim a(2) As Integer\rDim e() As String\rPrint " + expression);
    // Errors come back as text with a prefix, so a failing row shows the message in place of the
    // value. With nothing printed the result is an empty string.
    if (!outcome.compileErrors.isEmpty()) return "compile " + outcome.compileErrors.join(u' ');
    if (!outcome.runtimeErrors.isEmpty()) return "run " + outcome.runtimeErrors.join(u' ');
    return outcome.prints.value(0);
}

} // namespace

// One row often joins several calls, so that a single text checks them all. Str(-12) + Str(0.5)
// gives "-120.5", for example, because plus joins texts.
TEST(ScriptBuiltins, GiveTheirValues) {
    // Positions count from 1 in characters, not bytes: Mid("abcdef", 2, 3) is "bcd". A length or
    // start outside the text is cut to what is there, so Left("ab", 5) gives "ab" and Mid("abc",
    // 9) an empty text.
    const struct {
        const char* expression;
        // Max(2, 7) stays an Integer and its product wraps at 64 bits: 7 * 2^62 leaves 3 * 2^62,
        // which read as signed is -2^62. RGB keeps the low byte of each channel, so 257, -1 and
        // &h1ff become 01, FF and FF.
        QString printed;
    } cases[] = {
        {"Chr(65) + Chr(13) + Chr(&h9234)", QStringLiteral("A\r\u9234")},
        {"Asc(\"日本\")", "26085"},
        {"Asc(\"\")", "0"},
        {"Str(-12) + Str(0.5) + Str(1e20) + Str(False) + Str(RGB(255, 128, 0))", "-120.51e+20False&h00FF8000"},
        {"Val(\"  12.5abc\")", "12.5"},
        {"Val(\"-3e2x\")", "-300"},
        {"Val(\"&hff\")", "255"},
        {"Val(\".5\")", "0.5"},
        {"Val(\"abc\")", "0"},
        {"Hex(255) + \" \" + Hex(-1)", "FF FFFFFFFFFFFFFFFF"},
        {"Len(\"日本語\") + Len(\"\")", "3"},
        {"Left(\"日本語\", 2) + \"|\" + Left(\"ab\", 5) + \"|\" + Left(\"ab\", -1)", QStringLiteral("日本|ab|")},
        {"Right(\"日本語\", 2) + \"|\" + Right(\"ab\", 9)", QStringLiteral("本語|ab")},
        {"Mid(\"abcdef\", 2, 3) + \"|\" + Mid(\"abcdef\", 5) + \"|\" + Mid(\"abc\", 0, 2) + \"|\" + Mid(\"abc\", 9)",
         "bcd|ef|ab|"},
        {"InStr(\"Hello\", \"LL\")", "3"},
        {"InStr(4, \"abcabc\", \"B\")", "5"},
        {"InStr(\"日本語\", \"語\") + InStr(\"abc\", \"\") + InStr(\"abc\", \"x\")", "3"},
        {"Uppercase(\"straße ä\") + Lowercase(\"ÀB\")", QStringLiteral("STRAßE Äàb")},
        {"\"[\" + Trim(\"\t  a b \u3000\") + \"]\"", "[a b]"},
        {"ReplaceAll(\"a.b.c\", \".\", \"--\") + ReplaceAll(\"AbAB\", \"ab\", \"x\") + ReplaceAll(\"q\", \"\", \"z\")",
         "a--b--cxxq"},
        {"Abs(-5) + Abs(-2.5)", "7.5"},
        {"Round(2.5) + Round(-2.5) + Floor(-1.5) + Ceil(1.2)", "0"},
        {"Sqrt(16) + Sin(0) + Cos(0) + Tan(0) + Atan(0) + Exp(0) + Log(1)", "6"},
        {"Atan2(1, 1) * 4", "3.14159265358979"},
        {"Pow(2, 10)", "1024"},
        {"Min(3, 2.5) + Max(2, 7) + Min(-1, 1)", "8.5"},
        {"Max(2, 7) * 4611686018427387904", "-4611686018427387904"},
        {"RGB(256 + 1, -1, &h1ff)", "&h0001FFFF"},
        {"UBound(a) + UBound(e)", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printed(c.expression), c.printed) << c.expression;
}

// The arrays start empty, so the first Append creates element 0. The sum printed is i(1) +
// UBound(i) + d(0) + UBound(o) = 5 + 1 + 2 + 0 = 8.
TEST(ScriptBuiltins, AppendGrowsEveryKindOfArray) {
    const auto outcome = RunSource("Dim i() As Integer\rDim d() As Double\rDim s() As String\rDim b() As Boolean\r"
                                   "Dim c() As Color\rDim o() As Object\r"
                                   "Append(i, 1)\rAppend(d, 2)\rAppend(s, \"x\")\rAppend(b, True)\rAppend(c, RGB(1, 2, 3))\r"
                                   "Append(o, Nil)\rAppend(i, 5)\r"
                                   "Print i(1) + UBound(i) + d(0) + UBound(o)\rPrint s(0) + Str(b(0)) + Str(c(0))");
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    EXPECT_EQ(outcome.prints, QStringList({"8", "xTrue&h00010203"}));
}

// Of 2000 draws about 1000 should fall in each half, with a spread near 22, so a limit of 800 does
// not fail by chance. A value out of range prints a line of its own and breaks the comparison.
TEST(ScriptBuiltins, RndIsUniformInZeroToOne) {
    const auto outcome = RunSource("Dim i, low, high As Integer\rDim r As Double\rFor i = 1 To 2000\rr = Rnd\r"
                                   "If r < 0 Or r >= 1 Then Print \"out \" + Str(r)\rIf r < 0.5 Then\rlow = low + 1\r"
                                   "Else\rhigh = high + 1\rEnd If\rNext\rPrint low > 800 And high > 800");
    EXPECT_EQ(outcome.prints, QStringList({"True"}));
}

// A context's member of the same name and count wins; one of another count
// leaves the name to the built-ins.
TEST(ScriptBuiltins, ContextMembersComeFirst) {
    kavio::test::RegisterFakeContexts();
    auto w = std::make_shared<kavio::test::FakeWindowContext>();
    w->left = 40;
    // The bare Left has no arguments and reads the window's 40. The call with two arguments
    // matches no member of that count and falls through to the built-in, which gives "ab".
    const auto outcome = RunSource("Print Left\rPrint Left(\"abc\", 2)", w);
    EXPECT_EQ(outcome.prints, QStringList({"40", "ab"}));
}

// The shipped reference describes every built-in function.
TEST(ScriptBuiltins, TheLanguageReferenceNamesEach) {
    // Both language versions are checked, so a new built-in has to be described in each of them
    // before this passes.
    for (const char* file : {"script/KavioZBScript.md", "script/KavioZBScript.en.md"}) {
        QFile reference(kavio::DataPaths::SharedDataPath(QString::fromLatin1(file)));
        ASSERT_TRUE(reference.open(QIODevice::ReadOnly)) << file;
        const QString text = QString::fromUtf8(reference.readAll());
        // Looks for a backtick, the name and an opening bracket, as in `Chr(`. A name mentioned in
        // running text does not count, and letter case matters.
        for (const kavio::script::HostMember& m : kavio::script::BuiltinFunctions().OwnMembers())
            EXPECT_TRUE(text.contains("`" + m.name + "(")) << file << ": " << m.name.toStdString();
    }
}
