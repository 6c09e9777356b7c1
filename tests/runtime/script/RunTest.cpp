// Running scripts: the scripting window's samples against the fakes, every
// call form reaching its member, prints, the statements and the values.
#include "support/QtPrinters.h"
#include "ScriptSamples.h"
#include "ScriptTestSupport.h"
#include "fakes/FakeRunnerContext.h"
#include "fakes/FakeViewerContexts.h"

#include <gtest/gtest.h>
#include <stdexcept>

using kavio::test::FakeFolderViewerContext;
using kavio::test::FakeGraphicsContext;
using kavio::test::FakeWindowContext;
using kavio::test::RunSource;

namespace {

// The fakes have to be registered before a source is compiled, since names resolve against the
// class of the run's host. SetUp does so before each test, so registering again in one process has
// to be harmless.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override { kavio::test::RegisterFakeContexts(); }
};

// Reads row y from left to right through one getter, such as &QColor::red, so a whole row is
// compared at once. y has to be a row of the image.
QList<int> Channel(const QImage& image, int y, int (QColor::*channel)() const) {
    QList<int> values;
    for (int x = 0; x < image.width(); ++x) values.append((image.pixelColor(x, y).*channel)());
    return values;
}

} // namespace

// The script reads Width and Height from the fake, 4 and 2, and the gradient lands in that small
// image although it asks for a picture of 400 by 300. That keeps the expected rows short.
TEST_F(ScriptRun, GraphicsSampleDrawsTheGradient) {
    auto g = std::make_shared<FakeGraphicsContext>(4, 2);
    g->answers = QStringList{"/pics/a.png"};
    const auto outcome = RunSource(kavio::test::GraphicsSample(), g);
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    // Rof gets (X / W) * 255, where / gives a Double: for W = 4 that is 0, 63.75, 127.5 and
    // 191.25, each cut to an Integer, not rounded.
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Channel(g->image, y, &QColor::red), QList<int>({0, 63, 127, 191})) << y;
    EXPECT_EQ(Channel(g->image, 0, &QColor::green), QList<int>({0, 0, 0, 0}));
    // Row 1 of 2 gives (1 / 2) * 255 = 127.5, cut to 127; row 0 gives 0.
    EXPECT_EQ(Channel(g->image, 1, &QColor::green), QList<int>({127, 127, 127, 127}));
    // No Graphics_SelectPicture follows Graphics_OpenImgFile here, so the script took that answer
    // as False and skipped drawing "bg". Graphics_NewPicture was taken as True. Pixel writes,
    // field assignments and reads of Width leave no entry.
    EXPECT_EQ(g->calls, QStringList({
                            "KS_MsgBox(\"KavioZBScriptのサンプルを実行します。\r\r画像ファイルを選択して下さい...\")",
                            "KS_GetOpenFolderItem()",
                            "Graphics_OpenImgFile(\"/pics/a.png\", \"bg\")",
                            "Graphics_NewPicture(\"kavio\", 400, 300)",
                            "Graphics_FocusMask()",
                            "ClearRect(0, 0, 400, 300)",
                            "DrawString(\"鈴舟\", 20, 200, 400)",
                            "Graphics_SelectPicture(\"\")",
                            "DrawPicture(\"kavio\", 0, 0)",
                        }));
    EXPECT_EQ(g->TextSize, 160);
    EXPECT_EQ(g->ForeColor, (kavio::Color{120, 120, 120, 255}));
}

// Return in the main code ends the script when the chooser is cancelled.
TEST_F(ScriptRun, GraphicsSampleEndsWhenNoFileIsChosen) {
    // Without answers the chooser gives an empty text, which the script takes for a cancelled
    // choice.
    auto g = std::make_shared<FakeGraphicsContext>(4, 2);
    const auto outcome = RunSource(kavio::test::GraphicsSample(), g);
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    // ASSERT ends the test here if the count differs, so calls[1] below never reaches past the
    // list.
    ASSERT_EQ(g->calls.size(), 2);
    EXPECT_EQ(g->calls[1], "KS_GetOpenFolderItem()");
    // Row 1 would hold 0, 63, 127, 191 had the subroutine run.
    EXPECT_EQ(Channel(g->image, 1, &QColor::red), QList<int>({0, 0, 0, 0}));
}

// The same source is run on two hosts: with no answer the condition on Path is False and nothing
// follows the chooser, with "/pics" the path goes on into both later calls.
TEST_F(ScriptRun, FolderViewerSample) {
    auto cancelled = std::make_shared<FakeFolderViewerContext>();
    RunSource(kavio::test::FolderViewerSample(), cancelled);
    EXPECT_EQ(cancelled->calls, QStringList({"KS_SelectFolder()"}));

    auto chosen = std::make_shared<FakeFolderViewerContext>();
    chosen->answers = QStringList{"/pics"};
    const auto outcome = RunSource(kavio::test::FolderViewerSample(), chosen);
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
    EXPECT_EQ(chosen->calls, QStringList({"KS_SelectFolder()", "Viewer_OpenNewViewer(\"/pics\")",
                                          "KS_MsgBox(\"フォルダ「/pics」を開きました\")"}));
}

TEST_F(ScriptRun, CallFormsReachTheirMembers) {
    // A ByRef Color changed by a procedure member, and by an assignment form.
    FakeGraphicsContext reference;
    // The expected red comes from the host's own SetVof, called directly, so the test holds for
    // whatever rounding that member uses.
    kavio::Color red{255, 0, 0, 255};
    reference.SetVof(red, 0.5);
    auto g = std::make_shared<FakeGraphicsContext>();
    auto outcome = RunSource("Dim c As Color\rc = RGB(255, 0, 0)\rVof(c, 0.5)\rPrint Rof(c)\r"
                             "Rof(c) = 10\rPrint Rof(c)\rPrint Gof(c)",
                             g);
    EXPECT_EQ(outcome.prints, QStringList({QString::number(red.r), "10", "0"}));

    // Assignment form and method of one host alike.
    auto w = std::make_shared<FakeWindowContext>();
    // The assignment and the method change one value, which reads back with or without
    // parentheses. Only the changes are logged, each in its own form, so the log shows which
    // member was reached.
    outcome = RunSource("Width = 500\rPrint Width\rSetWidth(501)\rPrint Width()\rLeft = 7\rPrint Left", w);
    EXPECT_EQ(outcome.prints, QStringList({"500", "501", "7"}));
    EXPECT_EQ(w->calls, QStringList({"Width=(500)", "SetWidth(501)", "Left=(7)"}));

    // A field reads the host's value as it is now.
    g = std::make_shared<FakeGraphicsContext>();
    // Graphics_FocusMask makes the host change its own TextSize to 99 in mid-run. A value the
    // engine had kept from the first Print would still read 12.
    g->maskTextSize = 99;
    outcome = RunSource("Print TextSize\rGraphics_FocusMask\rPrint TextSize\rTextSize = 30\rPrint TextSize", g);
    EXPECT_EQ(outcome.prints, QStringList({"12", "99", "30"}));
    EXPECT_EQ(g->TextSize, 30);

    // Command form with several arguments, a whole array, a Double narrowed.
    g = std::make_shared<FakeGraphicsContext>();
    // Dim p(3) makes four elements, 0 to 3, and the bare name passes them all. Doubles are cut
    // toward zero: 2.9 becomes 2 and -4.9 becomes -4.
    RunSource("Dim p(3) As Integer\rp(1) = 5\rDrawPolygon p\rFillRect 1, 2.9, 3, -4.9", g);
    EXPECT_EQ(g->calls, QStringList({"DrawPolygon([0 5 0 0])", "FillRect(1, 2, 3, -4)"}));
}

// Rof changes one part of a colour and has to write it back to where the colour lives, an array
// element or a field of the host. A change made to a temporary copy would leave both as they were.
// In &h000900C8 the red is 09 and the blue C8, which is 200.
TEST_F(ScriptRun, ByRefReachesFieldsAndElements) {
    auto g = std::make_shared<FakeGraphicsContext>();
    const auto outcome = RunSource("Dim cs(1) As Color\rcs(1) = RGB(0, 0, 200)\rRof(cs(1)) = 9\rPrint Str(cs(1))\r"
                                   "Rof(ForeColor) = 200\rPrint Str(ForeColor)",
                                   g);
    EXPECT_EQ(outcome.prints, QStringList({"&h000900C8", "&h00C80000"}));
    EXPECT_EQ(g->ForeColor, (kavio::Color{200, 0, 0, 255}));
}

TEST_F(ScriptRun, PrintsReachTheHookInOrder) {
    const auto outcome = RunSource("Print \"one\"\rPrint(\"two\")\rPrint\rPrint 3\rPrint 2.5\rPrint True\r"
                                   "Print RGB(1, 2, 3)\rPrint \"日本\" + Chr(0) + \"語\"");
    // A bare Print still reaches the hook, with an empty text. The text around Chr(0) has to
    // arrive whole, so nothing on the way may take the zero character for its end.
    EXPECT_EQ(outcome.prints, QStringList({"one", "two", "", "3", "2.5", "True", "&h00010203",
                                           QStringLiteral("日本") + QChar(0) + QStringLiteral("語")}));
    EXPECT_EQ(outcome.runtimeErrors, QStringList());
}

// With no inputs queued the answer is the engine's own, an empty text. The second Run uses the
// source set before, and prints gathers over both runs, hence mid(2) to skip the first two.
TEST_F(ScriptRun, InputAsksTheHook) {
    kavio::test::RecordingEngine engine;
    engine.SetSource("Print \"[\" + Input + \"]\"\rPrint Input()");
    engine.Run();
    EXPECT_EQ(engine.prints, QStringList({"[]", ""}));
    engine.inputs = QStringList{"a", "b"};
    engine.Run();
    EXPECT_EQ(engine.prints.mid(2), QStringList({"[a]", "b"}));
}

// What a hook throws goes to Run's caller, not to RuntimeError; the engine
// runs again afterwards.
TEST_F(ScriptRun, HookExceptionsLeaveRun) {
    // Print records the text before it throws, so "boom" is in the list while "c", which comes
    // after it, is not.
    class Throwing : public kavio::test::RecordingEngine {
    public:
        void Print(const QString& text) override {
            RecordingEngine::Print(text);
            if (text == "boom") throw std::runtime_error("hook");
        }
        QString Input() override { throw std::logic_error("input hook"); }
    } engine;
    engine.SetSource("Print \"a\"\rPrint \"boom\"\rPrint \"c\"");
    EXPECT_THROW(engine.Run(), std::runtime_error);
    EXPECT_EQ(engine.prints, QStringList({"a", "boom"}));
    engine.SetSource("Print Input");
    EXPECT_THROW(engine.Run(), std::logic_error);
    engine.SetSource("Print \"again\"");
    engine.Run();
    // The engine is the one that threw twice, so an ended run may leave nothing behind that stops
    // the next. The empty runtimeErrors covers all three sources.
    EXPECT_EQ(engine.prints.last(), "again");
    EXPECT_EQ(engine.runtimeErrors, QStringList());
}

// Each row is a whole script run on an engine of its own without a host, so it may use built-ins
// only and no state passes from row to row. Numbers are compared as the text Print gives, so a
// Double of 3 reads "3".
TEST_F(ScriptRun, StatementsAndValues) {
    // Rows on control flow rest on a few rules. A For variable ends one step past its bound, so 3
    // To 1 Step -1 leaves 0, unless the loop is left early. At 9223372036854775807 the loop has to
    // end without stepping, since Integers wrap and a plain comparison would never fail. A tail
    // test lets the body run once even if it ends at once. Reading a(0) of an empty array would be
    // an error, so And and Or have to skip it. In s + F() + s the first s is read before F changes
    // it and the last one after: "a", "!", "z".
    const struct {
        const char* label;
        QString source;
        QStringList prints;
    } cases[] = {
        {"For with Step, both ways", "Dim i As Integer\rFor i = 1 To 7 Step 3\rPrint i\rNext\rFor i = 3 To 1 Step -1\rPrint i\rNext\rPrint i",
         {"1", "4", "7", "3", "2", "1", "0"}},
        {"For over Doubles", "Dim d As Double\rFor d = 0 To 1 Step 0.5\rPrint d\rNext", {"0", "0.5", "1"}},
        {"For bounds read once", "Dim i, n As Integer\rn = 2\rFor i = 1 To n\rn = 10\rPrint i\rNext", {"1", "2"}},
        {"For ends at the last Integer", "Dim i As Integer\rFor i = 9223372036854775806 To 9223372036854775807\rPrint i\rNext",
         {"9223372036854775806", "9223372036854775807"}},
        {"Exit For from a While", "Dim i As Integer\rFor i = 1 To 5\rWhile True\rExit For\rWend\rNext\rPrint i", {"1"}},
        {"While and Exit", "Dim i As Integer\rWhile i < 10\ri = i + 1\rIf i = 3 Then Exit\rWend\rPrint i", {"3"}},
        {"Do loops, tests at head and tail",
         "Dim i As Integer\rDo Until i >= 2\ri = i + 1\rLoop\rPrint i\rDo\ri = i + 1\rLoop While i < 5\rPrint i\r"
         "Do While False\rPrint \"never\"\rLoop\rDo\ri = i - 1\rLoop Until True\rPrint i",
         {"2", "5", "4"}},
        {"If, ElseIf, Else", "Dim i As Integer\rFor i = 1 To 3\rIf i = 1 Then\rPrint \"a\"\rElseIf i = 2 Then\rPrint \"b\"\rElse\rPrint \"c\"\rEnd If\rNext",
         {"a", "b", "c"}},
        {"One-line If and Else", "If 1 > 2 Then Print \"x\" Else Print \"y\"", {"y"}},
        {"Return ends the main code", "Print \"a\"\rIf True Then\rReturn\rEnd If\rPrint \"b\"", {"a"}},
        {"Functions, recursion, default result",
         "Function F(n As Integer) As Integer\rIf n <= 1 Then Return 1\rReturn n * F(n - 1)\rEnd Function\r"
         "Function G() As String\rEnd Function\rPrint F(20)\rPrint \"[\" + G() + \"]\"",
         {"2432902008176640000", "[]"}},
        {"Exit Sub and Exit Function", "Sub S()\rPrint \"in\"\rExit Sub\rPrint \"no\"\rEnd Sub\r"
         "Function F() As Integer\rExit Function\rEnd Function\rS\rPrint F()", {"in", "0"}},
        {"ByRef and ByVal parameters", "Sub Inc(ByRef a As Integer, b As Integer)\ra = a + 1\rb = b + 1\rEnd Sub\r"
         "Dim x, y As Integer\rInc(x, y)\rInc x, y\rPrint x\rPrint y", {"2", "0"}},
        {"ByRef to an element", "Sub Twice(ByRef v As Double)\rv = v * 2\rEnd Sub\rDim a(2) As Double\ra(2) = 1.5\rTwice(a(2))\rPrint a(2)", {"3"}},
        {"Arrays are passed by reference", "Sub Fill(a() As String)\ra(0) = \"x\"\rAppend(a, \"y\")\rEnd Sub\r"
         "Dim s(0) As String\rFill(s)\rPrint s(0) + s(1)\rPrint UBound(s)", {"xy", "1"}},
        {"Globals seen before their Dim runs", "Sub Show()\rPrint g\rEnd Sub\rShow\rDim g As Integer\rg = 4\rShow", {"0", "4"}},
        {"Dim starts anew", "Dim i As Integer\rFor i = 1 To 2\rDim t As Integer\rt = t + 5\rPrint t\rNext", {"5", "5"}},
        {"Locals of each call", "Function F(n As Integer) As Integer\rDim k, r As Integer\rk = n\rIf n > 0 Then r = F(n - 1)\rReturn k\rEnd Function\rPrint F(3)", {"3"}},
        {"And and Or stop early", "Dim a() As Integer\rIf UBound(a) >= 0 And a(0) = 1 Then Print \"no\"\rIf UBound(a) < 0 Or a(0) = 1 Then Print \"yes\"", {"yes"}},
        {"Xor, Not", "Print True Xor True\rPrint Not (1 = 2)", {"False", "True"}},
        {"Integers wrap", "Print 9223372036854775807 + 1\rPrint -(-9223372036854775807 - 1)\rPrint (-9223372036854775807 - 1) \\ -1\r"
         "Print (-9223372036854775807 - 1) Mod -1\rPrint 4611686018427387904 * 4\rPrint Abs(-9223372036854775807 - 1)",
         {"-9223372036854775808", "-9223372036854775808", "-9223372036854775808", "0", "0", "-9223372036854775808"}},
        {"Integer division and Mod truncate", "Print 7 \\ 2\rPrint -7 \\ 2\rPrint -7 Mod 3\rPrint 7 Mod -3", {"3", "-3", "-1", "1"}},
        {"Doubles to Integers", "Dim i As Integer\ri = 2.9\rPrint i\ri = -2.9\rPrint i\ri = Sqrt(-1)\rPrint i\ri = 1 / 0\rPrint i\ri = -1e300\rPrint i",
         {"2", "-2", "0", "9223372036854775807", "-9223372036854775808"}},
        {"Division of Integers gives a Double", "Print 1 / 4\rPrint 1 / 0\rPrint 0 / 0 = 0 / 0", {"0.25", "inf", "False"}},
        {"Texts compare ignoring case", "Print \"abc\" = \"ABC\"\rPrint \"a\" < \"B\"\rPrint \"Ä\" = \"ä\"\rPrint \"ab\" < \"abc\"\rPrint \"b\" <> \"B\"",
         {"True", "True", "True", "True", "False"}},
        {"Colours, objects, Booleans compare", "Print RGB(1, 2, 3) = RGB(1, 2, 3)\rPrint Nil = Nil\rPrint True <> False", {"True", "True", "True"}},
        {"Joining with + and &", "Print \"a\" & \"b\" + \"c\"", {"abc"}},
        {"A text grown onto itself leaves its copies alone",
         "Dim s, t As String\rs = \"a\"\rt = s\rs = s + \"b\"\rs = s & s\rPrint t\rPrint s", {"a", "abab"}},
        {"A text grown onto itself takes its operands in order",
         "Dim s As String\rFunction F() As String\rs = \"z\"\rReturn \"!\"\rEnd Function\r"
         "s = \"a\"\rs = s + F() + s\rPrint s", {"a!z"}},
        {"A text grown in a loop", "Dim s As String\rDim i As Integer\rFor i = 1 To 1000\rs = s + Chr(48 + i Mod 10)\rNext\r"
         "Print Len(s)\rPrint Right(s, 3)", {"1000", "890"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto outcome = RunSource(c.source);
        // Checked first, so a row that does not compile shows its error places rather than just
        // missing prints.
        EXPECT_EQ(outcome.compileErrors, QStringList());
        EXPECT_EQ(outcome.runtimeErrors, QStringList());
        EXPECT_EQ(outcome.prints, c.prints);
    }
}

// Strings keep their bytes, also those that are no UTF-8.
TEST_F(ScriptRun, StringsAreBinarySafe) {
    auto viewer = std::make_shared<FakeFolderViewerContext>();
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    viewer->archive = QByteArray("\x00\xff\xfe\x80zz\xe3\x81", 8);
    // Left takes bytes 1 to 3 and Mid counts from 1, so Mid(a, 4) takes the other five and the sum
    // equals the original. Uppercase changes only the two 7a to 5a. The last two bytes, e3 81, are
    // an unfinished UTF-8 character and still pass unchanged.
    const auto outcome = RunSource("Dim a As String\ra = Archive\rPrint Len(a)\r"
                                   "SetArchive(Left(a, 3) + Mid(a, 4))\rSetArchive(Uppercase(a))\rSetArchive(Right(a, 2))",
                                   viewer);
    EXPECT_EQ(outcome.prints, QStringList({"8"}));
    EXPECT_EQ(viewer->calls, QStringList({"SetArchive(bytes 00fffe807a7ae381)", "SetArchive(bytes 00fffe805a5ae381)",
                                          "SetArchive(bytes e381)"}));
}

// A hook may change the engine's source or context while it runs: the run
// goes on with what it started with.
TEST_F(ScriptRun, ARunKeepsWhatItStartedWith) {
    // The hook fires at the first Print, while two statements that need the window host are still
    // to come.
    class Changing : public kavio::test::RecordingEngine {
    public:
        void Print(const QString& text) override {
            RecordingEngine::Print(text);
            SetSource("Print \"other\"");
            SetContext(nullptr);
        }
    } engine;
    auto w = std::make_shared<FakeWindowContext>();
    engine.SetContext(w);
    engine.SetSource("Print 1\rWidth = 3\rPrint Width");
    engine.Run();
    EXPECT_EQ(engine.prints, QStringList({"1", "3"}));
    // Only now do the hook's changes count: the new source runs, without a context.
    engine.Run();
    EXPECT_EQ(engine.prints.last(), "other");
}
