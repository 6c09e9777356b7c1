// The memory a script run may hold: past it the run ends with its run-time
// error box, pictures included, and the next run goes on; the bound is the
// setting "KavioZBScript:MemoryLimitMB" when it holds a number of megabytes.
#include "ScriptingFixture.h"

#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "scripting/KavioScriptMng.h"
#include "support/TestSupport.h"

namespace kavio::test {
namespace {

using ScriptMemoryCap = ScriptingTest;

const QString kMemoryKey = QStringLiteral("KavioZBScript:MemoryLimitMB");

QString OverText(const QString& limit) {
    return QStringLiteral("スクリプトの実行中にエラーが発生しました\r\r内容：The script would hold more than its limit of ") + limit;
}

TEST_F(ScriptMemoryCap, PicturesPastTheBoundEndTheRunWithItsBox) {
    const Picture target = PictureObject::Create(8, 8);
    const KavioScriptMng::ScopedTargetPicture scope(target);
    KavioZBScript runner(QStringLiteral("Graphics"));
    runner.SetMemoryLimit(int64_t(64) << 20);
    runner.SetSource("Dim i As Integer\rDim ok As Boolean\rFor i = 1 To 40\rok = Graphics_NewPicture(\"p\" + Str(i), 1000, 1000)\r"
                     "Print Str(i)\rNext");
    runner.Run();
    EXPECT_TRUE(runner.Failed());
    EXPECT_FALSE(runner.Stopped());
    // 4 MB each: sixteen fit.
    EXPECT_EQ(runner.GetResult(), QStringLiteral("16"));
    EXPECT_EQ(Boxes(), QStringList({OverText("64 MB")}));
    // The program goes on: the next run runs.
    EXPECT_EQ(RunScript("Print \"after\"").result, QStringLiteral("after"));
}

TEST_F(ScriptMemoryCap, TheSettingSetsTheBound) {
    const ScopedXdgHome home;
    SpFolders::ResetForTesting();
    AppPref::InitAppPref();
    struct Restore {
        ~Restore() {
            AppPref::AppPref_SetPref(kMemoryKey, QString());
            SpFolders::ResetForTesting();
        }
    } restore;
    const QString texts = "Dim a() As String\rDim s As String\rDim i As Integer\rs = \"0123456789abcdef\"\r"
                          "For i = 1 To 16\rs = s + s\rNext\rFor i = 1 To 8\rAppend(a, s + Str(i))\rNext\rPrint \"held\"";
    // Eight texts of 1 MB: over a bound of 2 MB, within the default.
    AppPref::AppPref_SetPref(kMemoryKey, QStringLiteral("2"));
    EXPECT_TRUE(RunScript(texts).failed);
    EXPECT_EQ(Boxes(), QStringList({OverText("2 MB")}));
    for (const char* notANumber : {"", "none", "-5", "0"}) {
        SCOPED_TRACE(notANumber);
        AppPref::AppPref_SetPref(kMemoryKey, QString::fromLatin1(notANumber));
        EXPECT_EQ(RunScript(texts).result, QStringLiteral("held"));
    }
}

} // namespace
} // namespace kavio::test
