// The engine's face: Source, Context, Run and its events.
#include "support/QtPrinters.h"
#include "ScriptTestSupport.h"
#include "ScriptSamples.h"

#include <gtest/gtest.h>

namespace {

class Host : public kavio::Object {
public:
    QString FullTypeName() const override { return QStringLiteral("Host"); }
};

} // namespace

TEST(ScriptEngine, CleanSourcesReportNothing) {
    for (const QString& source : {kavio::test::FolderViewerSample(), kavio::test::GraphicsSample(), QString()}) {
        kavio::test::RecordingEngine engine;
        engine.SetSource(source);
        engine.Run();
        EXPECT_TRUE(engine.errors.empty());
        EXPECT_TRUE(engine.runtimeErrors.isEmpty());
    }
}

TEST(ScriptEngine, EachRunReportsTheErrorsOfItsSource) {
    kavio::test::RecordingEngine engine;
    engine.SetSource("x = 1 +");
    engine.Run();
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "0:1"}));
    engine.SetSource("x = 1\ry = 2 ^ 2");
    engine.Run();
    EXPECT_EQ(engine.ErrorPlaces(), QStringList({"0:1", "0:1", "1:12"}));
    engine.SetSource("x = 1");
    engine.Run();
    EXPECT_EQ(engine.errors.size(), 3u);
    EXPECT_EQ(engine.Source(), "x = 1");
}

TEST(ScriptEngine, HoldsItsContextAndAnswersNoInput) {
    kavio::test::RecordingEngine engine;
    EXPECT_EQ(engine.Context(), nullptr);
    auto host = std::make_shared<Host>();
    engine.SetContext(host);
    EXPECT_EQ(engine.Context(), host);
    EXPECT_EQ(host.use_count(), 2);
    engine.SetContext(nullptr);
    EXPECT_EQ(host.use_count(), 1);
    EXPECT_EQ(engine.Input(), "");
}

// A hook may give the engine another source while the errors of the first
// are still being reported.
TEST(ScriptEngine, AHookMayChangeTheSource) {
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
