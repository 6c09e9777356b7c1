// The checker: the program's texts against fake contexts, the call forms,
// overloads, scopes, and the compile errors it reports.
#include "CheckerTestSupport.h"
#include "ScriptSamples.h"
#include "fakes/FakeViewerContexts.h"
#include "support/QtPrinters.h"

#include "runtime/script/HostBinding.h"
#include "runtime/script/ScriptChecker.h"

#include <gtest/gtest.h>

using namespace kavio::script;
using kavio::test::CheckedLines;
using kavio::test::CheckPlaces;
using kavio::test::FactsOf;
using kavio::test::FakeFolderViewerContext;
using kavio::test::FakeGlobalContext;
using kavio::test::FakeGraphicsContext;
using kavio::test::FakeWindowContext;

namespace {

// These return pointers and not references because a script may also be checked without a context,
// which the tests below do by passing nullptr.
const HostClass* Graphics() { return &FakeGraphicsContext::ScriptClass(); }
const HostClass* Window() { return &FakeWindowContext::ScriptClass(); }

// Overloads to rank: by count, exact against converted types, ties.
class Overloads : public kavio::Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Overloads"); }
    // The checker looks at parameter types and not at results, so the bodies of these overloads
    // can stay empty. F offers an exact match for either kind of number.
    QString FInteger(int64_t) { return {}; }
    QString FDouble(double) { return {}; }
    // G has no Integer form, so an Integer argument must widen to Double. A Boolean fits neither
    // G, which gives an argument error.
    QString GDouble(double) { return {}; }
    QString GString(const QString&) { return {}; }
    // R shows that all arguments count together: for (1, 2.5) the Double pair needs one widening,
    // while the Integer pair would have to narrow 2.5.
    QString RDoubles(double, double) { return {}; }
    QString RIntegers(int64_t, int64_t) { return {}; }
    // The two H forms mirror each other, so equal arguments fit both equally well and neither may
    // be picked.
    QString HIntegerDouble(int64_t, double) { return {}; }
    QString HDoubleInteger(double, int64_t) { return {}; }
    // Named like a built-in, with another count: Chr(65) is the built-in's.
    QString Chr(const QString&, int64_t) { return {}; }

    // Builds the description once, on the first call, and hands out the same object from then on,
    // so pointers to it stay valid. Methods with different C++ names become overloads when they
    // are registered under one script name.
    static const HostClass& ScriptClass() {
        using C = Overloads;
        static const auto c = HostClassBuilder<C>(QStringLiteral("Overloads"))
                                  .Method<&C::FInteger>(QStringLiteral("F"))
                                  .Method<&C::FDouble>(QStringLiteral("F"))
                                  .Method<&C::GDouble>(QStringLiteral("G"))
                                  .Method<&C::GString>(QStringLiteral("G"))
                                  .Method<&C::RDoubles>(QStringLiteral("R"))
                                  .Method<&C::RIntegers>(QStringLiteral("R"))
                                  .Method<&C::HIntegerDouble>(QStringLiteral("H"))
                                  .Method<&C::HDoubleInteger>(QStringLiteral("H"))
                                  .Method<&C::Chr>(QStringLiteral("Chr"))
                                  .Build();
        return *c;
    }
};

} // namespace

// CheckPlaces gives the errors as a text of line and number pairs, so an empty text means that the
// whole source compiled. A failure shows straight away where each error is.
TEST(ScriptChecker, TheProgramsTextsCompileAgainstTheFakes) {
    using namespace kavio::test;
    // Parameter lines are put in front of a script to form one source, so their declarations must
    // get along with those of the script that follows.
    const struct {
        const char* label;
        QString source;
        const HostClass* context;
    } cases[] = {
        {"FolderViewer sample", FolderViewerSample(), &FakeFolderViewerContext::ScriptClass()},
        {"Graphics sample", GraphicsSample(), Graphics()},
        {"plug-in template", TemplateScript(), Graphics()},
        {"parameter lines and template", ParameterLinesExample() + TemplateScript(), Graphics()},
        {"parameter lines and Graphics sample", ParameterLinesExample() + GraphicsSample(), Graphics()},
        {"parameter lines without elements", ParameterLinesWithoutElements() + TemplateScript(), Graphics()},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPlaces(c.source, c.context), "") << c.label;
}

// Each row checks one node of the tree: FactsOf picks the line that starts with the node's text,
// and the row states the whole line, so a wrong member, type or conversion fails alike.
TEST(ScriptChecker, CallFormsResolveToTheirMembers) {
    // After the arrow stands what the name was resolved to, then a colon and the type of the
    // value. A second arrow marks a conversion: "Double 2.5 : Double -> Integer" is a 2.5 that
    // gets narrowed for the assignment form of Rof.
    const struct {
        const char* source;
        // The same spelling may mean different members. Width is a call where its value is read
        // and an assignment where it stands on the left, and Vof is chosen by its argument types.
        const HostClass* context;
        const char* node;
        // The word after the name tells how the call was written: parens for brackets, command for
        // arguments without brackets, bare for neither. A zero-argument member read in an
        // expression is a Name node, unless it has brackets.
        const char* facts;
    } cases[] = {
        // The colour-variable procedure beside the reader at (x, y).
        {"Dim c As Color\rVof(c, 0.5)", Graphics(), "Call Vof",
         "Call Vof parens => call FakeGraphicsContext.Vof(ByRef Color, Double)"},
        {"Dim v As Double\rv = Vof(1, 2)", Graphics(), "Call Vof",
         "Call Vof parens => call FakeGraphicsContext.Vof(Integer, Integer) As Double : Double"},
        {"Dim c As Color\rRof(c) = 10", Graphics(), "Call Rof",
         "Call Rof parens => assign FakeGraphicsContext.Rof(ByRef Color, Integer)"},
        {"Dim c As Color\rHof(c) = 0.5", Graphics(), "Call Hof",
         "Call Hof parens => assign FakeGraphicsContext.Hof(ByRef Color, Double)"},
        {"Rof(1, 2) = 2.5", Graphics(), "Double", "Double 2.5 : Double -> Integer"},
        // Zero-argument members: bare, with brackets; a reader beside an
        // assignment form and a setter of the same effect.
        {"Dim W As Integer\rW = Width", Window(), "Name Width",
         "Name Width => call FakeWindowContext.Width() As Integer : Integer"},
        {"Dim W As Integer\rW = Width()", Window(), "Call Width",
         "Call Width parens => call FakeWindowContext.Width() As Integer : Integer"},
        {"Width = 500", Window(), "Name Width", "Name Width => assign FakeWindowContext.Width(Integer)"},
        {"SetWidth(500)", Window(), "Call SetWidth", "Call SetWidth parens => call FakeWindowContext.SetWidth(Integer)"},
        {"Graphics_FocusMask", Graphics(), "Call Graphics_FocusMask",
         "Call Graphics_FocusMask bare => call FakeGraphicsContext.Graphics_FocusMask()"},
        // Overloads by count.
        {"Dim c As Color\rc = Pixel(1, 2)", Graphics(), "Call Pixel",
         "Call Pixel parens => call FakeGraphicsContext.Pixel(Integer, Integer) As Color : Color"},
        {"Dim c As Color\rc = Pixel(\"bg\", 1, 2)", Graphics(), "Call Pixel",
         "Call Pixel parens => call FakeGraphicsContext.Pixel(String, Integer, Integer) As Color : Color"},
        {"DrawString \"a\", 1, 2", Graphics(), "Call DrawString",
         "Call DrawString command => call FakeGraphicsContext.DrawString(String, Integer, Integer)"},
        {"DrawString \"a\", 1, 2, 3", Graphics(), "Call DrawString",
         "Call DrawString command => call FakeGraphicsContext.DrawString(String, Integer, Integer, Integer)"},
        {"Dim r As String\rr = KS_RunScript(\"x\")", Graphics(), "Call KS_RunScript",
         "Call KS_RunScript parens => call FakeGlobalContext.KS_RunScript(String) As String : String"},
        {"Dim r As String\rr = KS_RunScript(\"x\", \"Graphics\")", Graphics(), "Call KS_RunScript",
         "Call KS_RunScript parens => call FakeGlobalContext.KS_RunScript(String, String) As String : String"},
        // Fields: variables bound to the object; Color from RGB.
        {"TextSize = 160", Graphics(), "Name TextSize", "Name TextSize => field FakeGraphicsContext.TextSize As Integer : Integer"},
        {"ForeColor = RGB(120, 120, 120)", Graphics(), "Call RGB",
         "Call RGB parens => builtin RGB(Integer, Integer, Integer) As Color : Color"},
        {"Dim s As String\rs = Archive", &FakeFolderViewerContext::ScriptClass(), "Name Archive",
         "Name Archive => call FakeFolderViewerContext.Archive() As String : String"},
        {"Dim p() As Integer\rDrawPolygon(p)", Graphics(), "Name p", "Name p => global 0 : Integer()"},
        {"Dim o As Object\rSetOpener(o)", Graphics(), "Call SetOpener",
         "Call SetOpener parens => call FakeGlobalContext.SetOpener(Object)"},
        {"SetOpener(Nil)", Graphics(), "Nil", "Nil : Nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(FactsOf(c.source, c.context, c.node), c.facts) << c.source;
}

// An exact match beats a widening from Integer to Double, and a widening beats a narrowing from
// Double to Integer. When no candidate is better than the rest, the call is error 24.
TEST(ScriptChecker, OverloadsRankExactThenWideningThenNarrowing) {
    const HostClass* o = &Overloads::ScriptClass();
    // H(1, 1) needs one widening in either form and H(1.5, 2.5) one narrowing, so both are
    // ambiguous. H(1.5, 1) fits one form exactly. Chr(65) goes to the built-in because the member
    // of that name takes two arguments.
    const struct {
        const char* call;
        const char* chosen; // the signature, or the error's place
    } cases[] = {
        {"F(1)", "F(Integer) As String"},
        {"F(1.5)", "F(Double) As String"},
        {"G(1)", "G(Double) As String"},
        {"R(1, 2.5)", "R(Double, Double) As String"},
        {"R(1.5, 2.5)", "R(Double, Double) As String"},
        {"R(1, 2)", "R(Integer, Integer) As String"},
        {"H(1.5, 1)", "H(Double, Integer) As String"},
        {"H(1, 1)", "1:24"},
        {"H(1.5, 2.5)", "1:24"},
        {"G(True)", "1:9"},
        {"Chr(\"a\", 2)", "Chr(String, Integer) As String"},
        {"Chr(65)", "builtin Chr(Integer) As String"},
    };
    for (const auto& c : cases) {
        const QString source = QStringLiteral("Dim s As String\rs = ") + QString::fromUtf8(c.call);
        const QString places = CheckPlaces(source, o);
        // A row that expected a signature but got an error fails in this comparison and shows the
        // error's place. One that expected an error but compiled fails further down, where its
        // place is not found in the facts.
        if (!places.isEmpty()) {
            EXPECT_EQ(places, c.chosen) << c.call;
            continue;
        }
        // Cuts the function's name off before the bracket, "F" from "F(1.5)", to find its Call
        // node. The search then uses contains, as the facts also hold the call form and the class
        // name.
        const QString name = QString::fromUtf8(c.call).section(u'(', 0, 0);
        EXPECT_TRUE(FactsOf(source, o, "Call " + name).contains(c.chosen)) << c.call << " " << FactsOf(source, o, "Call " + name).toStdString();
    }
}

// Places are written as line and error number, with lines counted from 0. The full list is
// compared, so a row also fails when its one fault brings a second error along.
TEST(ScriptChecker, EachFaultHasItsNumberAndLine) {
    // The number in front of each label is the error number the row expects, repeated there so
    // that a failure can be read without the table.
    const struct {
        // Related numbers differ by where the value goes: an argument of the wrong type is 9,
        // while a wrong value in an assignment or a Return is 10. Conditions and logical operators
        // that get something other than a Boolean are 13.
        const char* label;
        // For argument counts the number depends on the overloads: too many gives 6, too few 7,
        // and a count with overloads on both sides of it 8. An assignment to Vof(c) is 7, as a
        // form with more arguments exists, but to KS_SelectFolder it is 10.
        const char* source;
        // Most faults need no particular context. The Window rows need the assignment form of
        // Width, and the row for 24 needs the mirrored H overloads.
        const HostClass* context;
        // The block row shows how lines count: If is 0, Dim 1, End If 2, and the use of x after
        // the block is on 3, where the name is unknown again. For duplicates it is the later
        // declaration that is reported, and "s" clashes with "S".
        const char* places;
    } cases[] = {
        {"2 text minus number", "Dim s As String\rs = \"a\" - 1", Graphics(), "1:2"},
        {"2 colour plus number", "Dim c As Color\rc = c + 1", Graphics(), "1:2"},
        {"2 Mod of a Double", "Dim i As Integer\ri = 5.5 Mod 2", Graphics(), "1:2"},
        {"2 For bound a text", "Dim i As Integer\rFor i = 1 To \"a\"\rNext", Graphics(), "1:2"},
        {"2 For variable a text", "Dim s As String\rFor s = 1 To 2\rNext", Graphics(), "1:2"},
        {"2 printing an object", "Print Nil", Graphics(), "0:2"},
        {"6 too many arguments", "KS_MsgBox \"a\", \"b\"", Graphics(), "0:6"},
        {"7 too few arguments", "KS_Log \"a\"", Graphics(), "0:7"},
        {"7 no assignment form of Vof on a colour", "Dim c As Color\rVof(c) = 0.5", Graphics(), "1:7"},
        {"8 counts on both sides", "DrawPicture \"a\", 1, 2, 3", Graphics(), "0:8"},
        {"9 argument type", "KS_MsgBox 1", Graphics(), "0:9"},
        {"9 a colour for an Integer", "Dim c As Color\rKS_SetPref c, \"v\"", Graphics(), "1:9"},
        {"10 number into text", "Dim s As String\rs = 1", Graphics(), "1:10"},
        {"10 text into an assignment form", "Width = \"wide\"", Window(), "0:10"},
        {"10 no assignment form at all", "KS_SelectFolder = \"x\"", Graphics(), "0:10"},
        {"10 Return of another type", "Function F() As Integer\r  Return \"a\"\rEnd Function", Graphics(), "1:10"},
        {"11 undeclared name", "x = 1", Graphics(), "0:11"},
        {"11 unknown type", "Dim x As Long", Graphics(), "0:11"},
        {"11 used before its Dim", "x = 1\rDim x As Integer", Graphics(), "0:11"},
        {"11 declared in a block that ended", "If True Then\r  Dim x As Integer\rEnd If\rx = 1", Graphics(), "3:11"},
        {"13 If condition", "If 1 Then\rEnd If", Graphics(), "0:13"},
        {"13 While condition", "While \"a\"\rWend", Graphics(), "0:13"},
        {"13 Loop Until condition", "Do\rLoop Until 2", Graphics(), "1:13"},
        {"13 And of numbers", "Dim b As Boolean\rb = 1 And True", Graphics(), "1:13"},
        {"13 Not of a text", "Dim b As Boolean\rb = Not \"a\"", Graphics(), "1:13"},
        {"14 bound a Double", "Dim a(1.5) As Integer", Graphics(), "0:14"},
        {"14 bound a text", "Dim a(\"3\") As Integer", Graphics(), "0:14"},
        {"15 Sub for a value", "Sub S()\rEnd Sub\rDim x As Integer\rx = S", Graphics(), "3:15"},
        {"15 procedure member for a value", "Dim x As Integer\rx = KS_MsgBox(\"a\")", Graphics(), "1:15"},
        {"15 variable as a statement", "Dim x As Integer\rx 1", Graphics(), "1:15"},
        {"16 brackets after a variable", "Dim x As Integer\rx = x(1)", Graphics(), "1:16"},
        {"16 brackets after a field", "TextSize(1) = 2", Graphics(), "0:16"},
        {"17 two indexes", "Dim a(3) As Integer\ra(1, 2) = 0", Graphics(), "1:17"},
        {"18 two dimensions", "Dim a(2, 3) As Integer", Graphics(), "0:18"},
        {"19 assignment to a whole array", "Dim a(3) As Integer\ra = 1", Graphics(), "1:19"},
        {"20 whole array in an expression", "Dim a(3) As Integer\rDim x As Integer\rx = a + 1", Graphics(), "2:20"},
        {"20 whole array printed", "Dim a(3) As Integer\rPrint a", Graphics(), "1:20"},
        {"21 expression to a ByRef member parameter", "Vof(RGB(1, 2, 3), 0.5)", Graphics(), "0:21"},
        {"21 expression to a ByRef procedure parameter", "Sub S(ByRef x As Integer)\rEnd Sub\rS 1 + 1", Graphics(), "2:21"},
        {"22 variable declared twice", "Dim x As Integer\rDim x As String", Graphics(), "1:22"},
        {"22 two names in one Dim", "Dim x, x As Integer", Graphics(), "0:22"},
        {"22 local declared twice", "Sub S()\r  Dim y As Integer\r  If True Then\r    Dim y As Integer\r  End If\rEnd Sub", Graphics(), "3:22"},
        {"22 local named like a parameter", "Sub S(a As Integer)\r  Dim a As Integer\rEnd Sub", Graphics(), "1:22"},
        {"22 parameter twice", "Sub S(a As Integer, a As String)\rEnd Sub", Graphics(), "0:22"},
        {"22 procedure twice", "Sub S()\rEnd Sub\rFunction s() As Integer\rEnd Function", Graphics(), "2:22"},
        {"22 variable named like a procedure", "Dim S As Integer\rSub S()\rEnd Sub", Graphics(), "0:22"},
        {"24 ambiguous overload", "Dim s As String\rs = H(1, 1)", &Overloads::ScriptClass(), "1:24"},
        {"31 result of a member ignored", "KS_YesNoBox \"x\"", Graphics(), "0:31"},
        {"31 result of a Function ignored", "Function F() As Integer\r  Return 1\rEnd Function\rF", Graphics(), "3:31"},
        {"34 Return with a value in the main code", "Return 1", Graphics(), "0:34"},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPlaces(QString::fromUtf8(c.source), c.context), c.places) << c.label;
}

// The checker collects errors instead of stopping at the first one, and has to carry on without
// letting one fault cause others that only follow from it.
TEST(ScriptChecker, ReportsEveryFaultAndGoesOn) {
    // One per statement, in line order; a loop's body is checked after a
    // fault in its head; a variable of an unknown type reports nothing more.
    const QString source = QStringLiteral(
        "Sub S()\r"
        "  y = 1\r"             // 11
        "End Sub\r"
        "Dim t As Tint\r"       // 11
        "t = 5\r"
        "While 1\r"             // 13
        "  KS_MsgBox 2\r"       // 9
        "Wend\r"
        "KS_Log \"a\"\r");      // 7
    EXPECT_EQ(CheckPlaces(source, Graphics()), "1:11|3:11|5:13|6:9|8:7");
}

// The message is the text that belongs to error 11, with the offending name put in brackets at its
// end. An unknown procedure is treated like any other unknown name.
TEST(ScriptChecker, ErrorMessagesNameWhatWasFound) {
    const CompiledScript c = CompileScript(QStringLiteral("Sharpen 3"), Graphics());
    // Stops the test here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_EQ(c.errors[0].message, QStringLiteral("定義（宣言）されていない識別子が使用されています「Sharpen」"));
}

// The order of search is local names, the script's globals and procedures, then the context's
// members. The slot numbers in the facts are what tells a local from a global of the same name.
TEST(ScriptChecker, ScopesResolveInnermostFirst) {
    // A global read in a Sub, though declared below it.
    EXPECT_EQ(FactsOf("Sub S()\r  Dim x As Integer\r  x = g\rEnd Sub\rDim g As Integer", Graphics(), "Name g"),
              "Name g => global 0 : Integer");
    // A local shadowing a global, in the local's type.
    EXPECT_EQ(FactsOf("Dim g As Integer\rSub S()\r  Dim g As String\r  g = \"a\"\rEnd Sub", Graphics(), "Name g"),
              "Name g => local 0 : String");
    // A parameter, slot 0; the local after it, slot 1.
    const QStringList proc = CheckedLines("Sub S(p As Double)\r  Dim q As Double\r  q = p\rEnd Sub", Graphics());
    // The frame holds parameters and locals together, so p and q make it 2. A frame counted
    // without the parameter would have no room for slot 1.
    EXPECT_TRUE(proc.contains("Sub S frame 2")) << proc.join(u'\n').toStdString();
    EXPECT_TRUE(proc.contains("Param ByVal p As Double => local 0 : Double"));
    EXPECT_TRUE(proc.contains("Var q As Double => local 1 : Double"));
    // A Sub called above its definition.
    EXPECT_EQ(FactsOf("S\rSub S()\rEnd Sub", Graphics(), "Call S"), "Call S bare => procedure S");
    // Script names before the context's members, names in any letter case.
    EXPECT_EQ(FactsOf("Sub Width()\rEnd Sub\rwidth", Window(), "Call width"), "Call width bare => procedure Width");
    EXPECT_EQ(FactsOf("Dim Path As String\rpath = KS_SelectFolder", Graphics(), "Name path"),
              "Name path => global 0 : String");
    // Sibling blocks may each declare the name; the main code's blocks get
    // global slots of their own.
    EXPECT_EQ(CheckPlaces("If True Then\r  Dim x As Integer\rElse\r  Dim x As String\rEnd If", Graphics()), "");
    // A block in the main code has no frame, so its x is stored as a global, although the name
    // can't be used after End If.
    EXPECT_EQ(FactsOf("If True Then\r  Dim x As Integer\r  x = 1\rEnd If", Graphics(), "Name x"), "Name x => global 0 : Integer");
    // A For variable, and an element of an array.
    EXPECT_EQ(FactsOf("Dim pts(3) As Integer\rDim i As Integer\rFor i = 0 To 3\r  pts(i) = i\rNext", Graphics(), "Call pts"),
              "Call pts parens => global 0 element : Integer");
}

// Each plug-in element adds a Dim line, so two elements of one name make a duplicate. The script
// must be refused instead of quietly using one of the two.
TEST(ScriptChecker, TwoPluginElementsOfOneNameAreDeclaredTwice) {
    const QString lines = QStringLiteral("Dim IsPreviewRun as Boolean\r"
                                         "Dim Radius as Integer\r"
                                         "Dim Radius as Integer\r"
                                         "\r\r"
                                         "IsPreviewRun = False\r"
                                         "Radius = 12\r"
                                         "Radius = 3\r"
                                         "\r\r");
    EXPECT_EQ(CheckPlaces(lines + kavio::test::TemplateScript(), Graphics()), "2:22");
}

// The checker writes conversions into the tree, so the evaluator is told on which type an operator
// works and when a value changes its type.
TEST(ScriptChecker, ConversionsAndOperatorsAreRecorded) {
    // Slash divides as Double even between two Integers, so X is converted before the division.
    // The backslash stays with Integer, and d * 2 is worked out as Double and narrowed when stored
    // in X.
    const QStringList lines =
        CheckedLines("Dim X, W As Integer\rDim d As Double\rd = X / W\rX = d * 2\rX = X \\ 2\rPrint \"a\" + \"b\" & Chr(13)",
                     Graphics());
    const QString all = lines.join(u'\n');
    // These look for lines anywhere in the result and not at fixed places, so the tree may gain
    // nodes without breaking the test.
    EXPECT_TRUE(lines.contains("Binary / : Double on Double")) << all.toStdString();
    EXPECT_TRUE(lines.contains("Name X => global 0 : Integer -> Double")) << all.toStdString();
    EXPECT_TRUE(lines.contains("Binary * : Double on Double -> Integer")) << all.toStdString();
    EXPECT_TRUE(lines.contains("Binary \\ : Integer on Integer")) << all.toStdString();
    EXPECT_TRUE(lines.contains("Binary & : String on String")) << all.toStdString();
    EXPECT_TRUE(lines.contains("Binary + : String on String")) << all.toStdString();
}

// Scripts see what a class has registered and nothing else, so a C++ method that is not registered
// gives error 11, the same as a name that does not exist.
TEST(ScriptChecker, ReachesOnlyRegisteredMembers) {
    // A context class without registered members of its own: the built-ins.
    const HostClass* empty = &kavio::test::FakeEmptyContext::ScriptClass();
    EXPECT_EQ(CheckPlaces("Dim c As Color\rc = RGB(1, 2, 3)\rPrint Chr(65)", empty), "");
    EXPECT_EQ(CheckPlaces("KS_MsgBox \"x\"", empty), "0:11");
    // No context at all behaves like a context without members: the built-ins are there, but
    // KS_MsgBox belongs to the global context and is not reached.
    EXPECT_EQ(CheckPlaces("KS_MsgBox \"x\"", nullptr), "0:11");
    // Protected members are not registered.
    EXPECT_EQ(CheckPlaces("Dim s As String\rs = Protected_GetFolderItem(\"a\")", Graphics()), "1:11");
    EXPECT_EQ(CheckPlaces("Dim b As Boolean\rb = SetPictureToSecond(\"a\")", Graphics()), "1:11");
    // The window context cannot set Left but by assignment, nor read SetTop.
    EXPECT_EQ(CheckPlaces("Left = 3\rSetTop(4)\rTop = 5", Window()), "");
    EXPECT_EQ(CheckPlaces("SetLeft(3)", Window()), "0:11");
}

TEST(ScriptChecker, BuiltinsChrAndRGB) {
    const HostClass& b = BuiltinFunctions();
    // Looked up in lower case to show that names ignore case, while the signature keeps the
    // spelling it was registered with. The size is asserted first because the next line indexes
    // the result.
    ASSERT_EQ(b.Named("chr").size(), 1u);
    EXPECT_EQ(b.Named("chr")[0]->Signature(), "Chr(Integer) As String");
    ASSERT_EQ(b.Named("RGB").size(), 1u);
    EXPECT_EQ(b.Named("RGB")[0]->Signature(), "RGB(Integer, Integer, Integer) As Color");
    // Doubles narrow to the Integer channels.
    EXPECT_EQ(CheckPlaces("Dim c As Color\rc = RGB(1.5, 2, 3)", nullptr), "");
}

// The checker must not crash on a tree that breaks the parser's promises; it reports error 23 for
// it. The tree is built by hand because no source text leads to one like this.
TEST(ScriptChecker, AnInconsistentTreeGivesError23) {
    // What the parser never hands out: an assignment without its value, a
    // node whose id is outside the program's.
    Program program;
    // The value of this assignment is left null on purpose, which is the first fault. Its target
    // is a proper node with an id inside the range.
    auto assign = std::make_unique<AssignStmt>();
    assign->line = 0;
    assign->id = 0;
    auto target = std::make_unique<NameExpr>();
    target->line = 0;
    target->id = 1;
    target->name = "x";
    assign->target = std::move(target);
    program.main.push_back(std::move(assign));
    auto print = std::make_unique<PrintStmt>();
    print->line = 1;
    print->id = 2;
    auto literal = std::make_unique<LiteralExpr>();
    literal->line = 1;
    // With a nodeCount of 3 the valid ids are 0 to 2. Facts are kept by node id, so 99 would reach
    // outside the table if it were used unchecked.
    literal->id = 99;
    literal->literal = LiteralKind::Integer;
    print->value = std::move(literal);
    program.main.push_back(std::move(print));
    // A null statement in the list is the third fault, and the loop over the statements has to
    // survive it.
    program.main.push_back(nullptr);
    // Must agree with the ids given above: assign is 0, its target 1 and print 2. A larger count
    // could make 99 valid and hide the second fault.
    program.nodeCount = 3;
    program.lineCount = 2;

    const CheckResult r = CheckScript(program, Graphics());
    QStringList places;
    for (const CompileError& e : r.errors) places.append(QStringLiteral("%1:%2").arg(e.line).arg(e.number));
    // All three are error 23. The undeclared x brings no error 11 with it, so a broken statement
    // is not reported twice.
    EXPECT_EQ(places.join(u'|'), "0:23|0:23|1:23");
}

// Compares the start of a real script line by line, so it also fixes the order of the walk: a node
// comes before its children, and a target before its value.
TEST(ScriptChecker, TheGraphicsSampleChecked) {
    // The frame of 4 holds X, Y, W and H in the slots 0 to 3. In X / W * 255 each Integer operand
    // is converted to Double, and the product is narrowed at the end to suit the Integer value of
    // Rof.
    const QStringList lines = CheckedLines(kavio::test::GraphicsSample(), Graphics());
    // The Sub's first part, as the evaluator reads it.
    const char* const expected[] = {
        "Sub Grad frame 4",
        "Dim",
        "Var X As Integer => local 0 : Integer",
        "Var Y As Integer => local 1 : Integer",
        "Var W As Integer => local 2 : Integer",
        "Var H As Integer => local 3 : Integer",
        "Assign",
        "Name W => local 2 : Integer",
        "Name Width => call FakeGraphicsContext.Width() As Integer : Integer",
        "Assign",
        "Name H => local 3 : Integer",
        "Name Height => call FakeGraphicsContext.Height() As Integer : Integer",
        "For",
        "Name Y => local 1 : Integer",
        "Integer 0 : Integer",
        "Binary - : Integer on Integer",
        "Name H => local 3 : Integer",
        "Integer 1 : Integer",
        "Do",
        "For",
        "Name X => local 0 : Integer",
        "Integer 0 : Integer",
        "Binary - : Integer on Integer",
        "Name W => local 2 : Integer",
        "Integer 1 : Integer",
        "Do",
        "Assign",
        "Call Rof parens => assign FakeGraphicsContext.Rof(Integer, Integer, Integer)",
        "Name X => local 0 : Integer",
        "Name Y => local 1 : Integer",
        "Binary * : Double on Double -> Integer",
        "Binary / : Double on Double",
        "Name X => local 0 : Integer -> Double",
        "Name W => local 2 : Integer -> Double",
        "Integer 255 : Integer -> Double",
    };
    // Guards the loop below from indexing past the end when the result is shorter than expected.
    // Longer is normal, since the rest of the sample follows.
    ASSERT_GE(lines.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(lines[qsizetype(i)], expected[i]) << i;
    // The main code: the message with joined texts, a bare Sub call, the
    // drawing state's fields, the template's four-argument DrawString.
    EXPECT_TRUE(lines.contains("Call Grad bare => procedure Grad"));
    EXPECT_TRUE(lines.contains("Call KS_MsgBox command => call FakeGlobalContext.KS_MsgBox(String)"));
    EXPECT_TRUE(lines.contains("Name TextSize => field FakeGraphicsContext.TextSize As Integer : Integer"));
    EXPECT_TRUE(lines.contains("Name ForeColor => field FakeGraphicsContext.ForeColor As Color : Color"));
    // Four arguments select the longer DrawString, the one that takes a third Integer after the
    // text and the position.
    EXPECT_TRUE(lines.contains("Call DrawString command => call FakeGraphicsContext.DrawString(String, Integer, Integer, Integer)"));
    EXPECT_TRUE(lines.contains("Call DrawPicture command => call FakeGraphicsContext.DrawPicture(String, Integer, Integer)"));
}
