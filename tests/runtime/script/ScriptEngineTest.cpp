// The engine's face: Source, Context, Run and its events.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "ScriptSamples.h"
#include "fakes/FakeViewerContexts.h"

#include <gtest/gtest.h>

namespace {

// Its class is never registered, so it serves as a context that offers scripts no members, and as
// a plain object whose owners can be counted.
class Host : public kavio::Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Host"); }
};

} // namespace

// The fakes have no answers, so both samples stop after their chooser. Their whole text is still
// compiled, which the empty ErrorPlaces covers. The last case is an empty source with no context,
// which has to run without any event.
TEST(ScriptEngine, CleanSourcesReportNothing) {
    kavio::test::RegisterFakeContexts();
    const struct {
        QString source;
        kavio::ObjectRef context;
    } cases[] = {
        {kavio::test::FolderViewerSample(), std::make_shared<kavio::test::FakeFolderViewerContext>()},
        {kavio::test::GraphicsSample(), std::make_shared<kavio::test::FakeGraphicsContext>()},
        {QString(), nullptr},
    };
    for (const auto& c : cases) {
        kavio::test::RecordingEngine engine;
        engine.SetSource(c.source);
        engine.SetContext(c.context);
        engine.Run();
        EXPECT_EQ(engine.ErrorPlaces(), QStringList());
        EXPECT_TRUE(engine.runtimeErrors.isEmpty());
    }
}

// Names resolve against the class of the context the engine has when it runs.
TEST(ScriptEngine, CompilesAgainstItsContextsClass) {
    kavio::test::RegisterFakeContexts();
    // One engine serves the whole test and its errors add up, so each expected list repeats the
    // earlier places before the new ones. Lines count from 0.
    kavio::test::RecordingEngine engine;
    engine.SetSource("Width = 500\rSetWidth(500)");
    engine.SetContext(std::make_shared<kavio::test::FakeWindowContext>());
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList());
    engine.SetContext(std::make_shared<kavio::test::FakeGraphicsContext>());
    engine.Run();
    // The source is unchanged, yet the number for Width differs by class: 10 here, where the class
    // has a Width that scripts can read, and 11 below, where it has none.
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:10", "1:11"}));
    engine.SetContext(std::make_shared<kavio::test::FakeEmptyContext>());
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:10", "1:11", "0:11", "1:11"}));
    // An object of no registered class: the built-ins only.
    engine.SetSource("Dim c As Color\rc = RGB(1, 2, 3)\rKS_MsgBox \"x\"");
    engine.SetContext(std::make_shared<Host>());
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces().mid(4), QStringList({"2:11"}));
}

// What the context's class does not register stays out of reach; what its
// registered bases register is there.
TEST(ScriptEngine, ReachesWhatTheRegisteredClassesOffer) {
    kavio::test::RegisterFakeContexts();
    kavio::test::RecordingEngine engine;
    engine.SetContext(std::make_shared<kavio::test::FakeUnregisteredGraphics>());
    engine.SetSource("Dim w As Integer\rw = Width\rKS_MsgBox \"x\"\rSharpen");
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"3:11"}));
}

// Running an unchanged source again reports its error again, and a new source reports only its
// own. A source without errors adds nothing, so the count stays at 3.
TEST(ScriptEngine, EachRunReportsTheErrorsOfItsSource) {
    kavio::test::RecordingEngine engine;
    engine.SetSource("x = 1 +");
    engine.Run();
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "0:1"}));
    engine.SetSource("x = 1\ry = 2 ^ 2");
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "0:1", "1:12"}));
    engine.SetSource("Print 1");
    engine.Run();
    EXPECT_EQ(engine.errors.size(), 3u);
    EXPECT_EQ(engine.Source(), "Print 1");
}

TEST(ScriptEngine, HoldsItsContextAndAnswersNoInput) {
    kavio::test::RecordingEngine engine;
    EXPECT_EQ(engine.Context(), nullptr);
    auto host = std::make_shared<Host>();
    engine.SetContext(host);
    EXPECT_EQ(engine.Context(), host);
    // One reference is the test's and one the engine's. Setting another context has to let go of
    // the old one at once, which brings the count back to 1.
    EXPECT_EQ(host.use_count(), 2);
    engine.SetContext(nullptr);
    EXPECT_EQ(host.use_count(), 1);
    EXPECT_EQ(engine.Input(), "");
}

// A hook may give the engine another source while the errors of the first
// are still being reported.
TEST(ScriptEngine, AHookMayChangeTheSource) {
    // The source is replaced during the first report, yet the second error of the old source still
    // has to arrive, so the reports may not depend on the text SetSource replaces.
    class Changing : public kavio::test::RecordingEngine {
    public:
        void CompilerError(int line, int number, const QString& message) override {
            RecordingEngine::CompilerError(line, number, message);
            SetSource("y = )");
        }
    } engine;
    engine.SetSource("a = (\rb = (");
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "1:1"}));
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "1:1", "0:1"}));
}
