// Run-time errors: each kind ends the run at the line of the failing
// statement, after the prints before it; the limits hold; nested runs.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "fakes/FakeRunnerContext.h"
#include "fakes/FakeViewerContexts.h"

#include <gtest/gtest.h>

using kavio::test::FakeRunnerContext;
using kavio::test::RunSource;

namespace {

class ScriptRunError : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so the fake classes are registered before any script
    // is compiled against them.
    void SetUp() override { kavio::test::RegisterFakeContexts(); }
};

// Limits low enough to be reached by a few lines of script. Three elements let Dim a(2) pass, as
// its indexes are 0 to 2, and refuse Dim a(3).
kavio::script::ScriptLimits Small() {
    kavio::script::ScriptLimits l;
    l.arrayElements = 3;
    // Bytes, one for each plain letter here: the doubled text in the table passes with 512 and
    // fails at 1024.
    l.stringBytes = 1000;
    l.steps = 100;
    return l;
}

} // namespace

TEST_F(ScriptRunError, EachKindEndsTheRunAtItsLine) {
    const struct {
        const char* label;
        QString source;
        // The message gives the size that was refused. In the ReplaceAll case r has 320 bytes
        // after five doublings, and the text is measured as it grows: "a", r, "ca" and r again
        // make 1 + 320 + 2 + 320 = 643, over the limit before the last "c" is added.
        QString error; // "line: message"
        QString type;
        // Rows that leave this out run with the default limits, as the recursion and huge array
        // cases do.
        kavio::script::ScriptLimits limits = {};
    } cases[] = {
        {"a member's exception", "Print \"a\"\rFail(\"disk gone\")\rPrint \"b\"", "1: disk gone", "IOException"},
        {"a member's plain C++ exception", "FailPlain \"plain\"", "0: plain", "RuntimeException"},
        {"an object of another class", "SetOpener(Itself)",
         "0: An object of class FakeRunnerContext was passed where another class is wanted", "TypeMismatchException"},
        {"\\ by zero", "Dim z As Integer\rPrint 1 \\ z", "1: Integer division by zero", "DivisionByZeroException"},
        {"Mod by zero", "Dim z As Integer\rz = 5 Mod z", "1: Mod by zero", "DivisionByZeroException"},
        {"index past the end", "Dim a(2) As Integer\rPrint a(3)", "1: The index 3 is outside the array's 0 to 2",
         "OutOfBoundsException"},
        {"negative index", "Dim a(2) As Integer\ra(-1) = 1", "1: The index -1 is outside the array's 0 to 2",
         "OutOfBoundsException"},
        {"index of an empty array", "Dim a() As String\rPrint a(0)", "1: The index 0 is outside the array, which is empty",
         "OutOfBoundsException"},
        {"bound below -1", "Dim a(-2) As Integer", "0: The array bound -2 is below -1", "OutOfBoundsException"},
        {"deep recursion", "Function F(n As Integer) As Integer\rReturn F(n + 1)\rEnd Function\rPrint F(0)",
         "1: Procedures nested more than 1000 deep", "StackOverflowException"},
        {"a huge array", "Dim a(9223372036854775807) As Integer",
         "0: An array of 9223372036854775807 elements is larger than the limit of 16777216", "OutOfMemoryException"},
        {"an array past its limit", "Dim a(3) As Integer", "0: An array of 4 elements is larger than the limit of 3",
         "OutOfMemoryException", Small()},
        {"Append past the limit", "Dim a(2) As Double\rAppend(a, 1)",
         "1: An array of 4 elements is larger than the limit of 3", "OutOfMemoryException", Small()},
        {"a text past its limit", "Dim s As String\rs = \"x\"\rWhile True\rs = s + s\rWend",
         "3: A text of 1024 bytes is longer than the limit of 1000", "OutOfMemoryException", Small()},
        {"ReplaceAll past the limit", "Dim r As String\rr = \"1234567890\"\rr = r + r\rr = r + r\rr = r + r\rr = r + r\r"
         "r = r + r\rr = ReplaceAll(\"abcabc\", \"B\", r)",
         "7: A text of 643 bytes is longer than the limit of 500", "OutOfMemoryException", [] {
             // Starts from Small and lowers the text limit to 500, so that building r still fits
             // with its 320 bytes and only the replacement goes over.
             auto l = Small();
             l.stringBytes = 500;
             return l;
         }()},
        {"the step budget", "While True\rWend", "0: step limit reached", "InterruptedException", Small()},
        {"inside a procedure", "Sub S()\rDim z As Integer\rz = 1 Mod z\rEnd Sub\rPrint \"x\"\rS", "2: Mod by zero",
         "DivisionByZeroException"},
        {"after a procedure returned", "Function F() As Integer\rReturn 0\rEnd Function\rPrint \"x\"\rPrint 1 \\ F()",
         "4: Integer division by zero", "DivisionByZeroException"},
        {"a While's test on a later pass", "Dim i As Integer\ri = 2\rWhile 10 \\ i > 0\ri = i - 1\rWend",
         "2: Integer division by zero", "DivisionByZeroException"},
        {"a Loop's test", "Dim i As Integer\ri = 1\rDo\ri = i - 1\rLoop Until 1 \\ i = 0", "4: Integer division by zero",
         "DivisionByZeroException"},
        {"an ElseIf's test", "Dim i As Integer\rIf i = 1 Then\rPrint 1\rElseIf 1 \\ i = 1 Then\rEnd If",
         "3: Integer division by zero", "DivisionByZeroException"},
        {"a For's bounds", "Dim i As Integer\rFor i = 1 To 1 \\ 0\rNext", "1: Integer division by zero",
         "DivisionByZeroException"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new context for each row, so no calls or state carry over from the script before.
        const auto outcome = RunSource(c.source, std::make_shared<FakeRunnerContext>(), c.limits);
        EXPECT_EQ(outcome.compileErrors, QStringList());
        // The whole list is compared, so a run that reported a second error after the first would
        // fail.
        EXPECT_EQ(outcome.runtimeErrors, QStringList({c.error}));
        EXPECT_EQ(outcome.runtimeErrorTypes, QStringList({c.type}));
    }
}

TEST_F(ScriptRunError, PrintsBeforeTheErrorReachTheHook) {
    auto context = std::make_shared<FakeRunnerContext>();
    const auto outcome = RunSource("Print \"a\"\rPrint \"b\"\rFail(\"stop\")\rPrint \"c\"", context);
    EXPECT_EQ(outcome.prints, QStringList({"a", "b"}));
    EXPECT_EQ(outcome.runtimeErrors, QStringList({"2: stop"}));
    // The context saw just the one member call; the Prints go to the engine's hook and aren't
    // logged as calls.
    EXPECT_EQ(context->calls, QStringList({"Fail(\"stop\")"}));
}

// Values at the edges, clean under the sanitizers.
TEST_F(ScriptRunError, EdgeValuesRunCleanly) {
    // Two pixels wide and one high, so x may be 0 or 1 and y only 0.
    auto g = std::make_shared<kavio::test::FakeGraphicsContext>(2, 1);
    const auto outcome = RunSource("Rof(0,0) = 1 / 0\rGof(0,0) = 0 / 0\rBof(1,0) = -1 / 0\rPrint 9223372036854775807 + 1\r"
                                   "Dim i As Integer\ri = Sqrt(-1)\rPrint i\rPrint Val(\"1e999\")\rPrint Val(\"1e-999\")",
                                   g);
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    EXPECT_EQ(outcome.prints, QStringList({"-9223372036854775808", "0", "inf", "0"}));
    // The fake keeps the low 8 bits of what it is given.
    EXPECT_EQ(g->image.pixelColor(0, 0).red(), 255);
    EXPECT_EQ(g->image.pixelColor(0, 0).green(), 0);
    EXPECT_EQ(g->image.pixelColor(1, 0).blue(), 0);
}

TEST_F(ScriptRunError, ANestedRunReturnsItsLastPrint) {
    auto context = std::make_shared<FakeRunnerContext>();
    // Chr(13) puts a line end into the nested source, making it two statements. Its last print, y,
    // becomes the value of the call, which the outer script prints in turn.
    const auto outcome = RunSource("Print KS_RunScript(\"Print 'x'\" + Chr(13) + \"Print 'y'\")\r"
                                   "Print RunFromEventLoop(\"Print 'from a loop'\")",
                                   context);
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    EXPECT_EQ(outcome.prints, QStringList({"y", "from a loop"}));
    // The log gathers what nested runs print, so x turns up only here, while the outcome holds
    // just the prints of the outer script.
    EXPECT_EQ(context->log->prints, QStringList({"x", "y", "from a loop"}));
}

// A script that runs itself again, nested, until the runs on the thread
// reach the limit: the one past it is refused and the others end normally.
TEST_F(ScriptRunError, NestingPastTheLimitFails) {
    // Once directly and once through an event loop, where every other run is the short inner
    // script. Both ways nest by one run at a time, so the same counts hold for both.
    for (const QString call : {"RunAgain()", "RunFromEventLoop(\"Print 'in'\" + Chr(13) + \"Print RunAgain()\")"}) {
        SCOPED_TRACE(call.toStdString());
        auto context = std::make_shared<FakeRunnerContext>();
        // RunAgain takes its script from the context, so the text has to be stored here before the
        // run starts.
        context->source = "Print \"in\"\rPrint " + call;
        const auto outcome = RunSource(context->source, context);
        EXPECT_EQ(outcome.runtimeErrors, QStringList());
        // The refused run prints nothing and so returns an empty text. The run that called it
        // prints that as its last line, and the emptiness is handed up level by level to the
        // outermost script.
        EXPECT_EQ(outcome.prints, QStringList({"in", ""}));
        EXPECT_EQ(context->log->runs, 16); // 15 nested beside the first, and the refused one
        // The "in" of the outermost run goes to outcome and the refused run never prints, which
        // leaves the 15 nested runs in between.
        EXPECT_EQ(context->log->prints.count("in"), 15);
        EXPECT_EQ(context->log->runtimeErrors, QStringList({"0: More than 16 script runs nested on one thread"}));
    }
    // The limit is each engine's.
    auto context = std::make_shared<FakeRunnerContext>();
    // Set on the nested engine's limits. With 3, the outer run and two nested ones fill the limit
    // and the third nested one is refused, so the log counts three attempts instead of 16.
    context->log->limits.nestedRuns = 3;
    context->source = "Print RunAgain()";
    RunSource(context->source, context);
    EXPECT_EQ(context->log->runs, 3);
}
