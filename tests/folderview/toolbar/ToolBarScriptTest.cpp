// Toolbar script items: which documents run, what they run, and the
// refusals the user is shown.
#include "folderview/toolbar/KavioZBScriptRunner.h"
#include "folderview/toolbar/ToolBarScript.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "support/FileTreeSupport.h"
#include "support/ScopedLanguage.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace kavio;

namespace {

// Writes settings documents into a temporary folder, builds a ToolBarScript from them and checks
// what comes of it. The constructor reads the document and settles ErrState, the source and
// whether it may run. Execute then either hands context and source to the registered runner, which
// here stores them in runs, or shows one message through the scripted prompter. That message is
// kRefused with the document's name put in, followed by a reason, or by nothing when just the
// script text cannot be had. The runner refers to the fixture, so TearDown takes it out again.
const QString kRefused = QStringLiteral("スクリプト「%1」は実行できません\n\n");
// Expected with ErrState 1, both for a document of another class and for one without the settings
// header.
const QString kWrongKind = QStringLiteral("ファイルの種類（DocumentName属性）が不適切です。\n"
                                          "ツールバーで使用するスクリプトの.pprefファイルのDocumentNameは"
                                          "[Class:ToolBarScript]でなくてはいけません。");
// Expected with ErrState 2: CompVersion 100 still runs, 101 does not.
const QString kTooNew = QStringLiteral("ファイルのバージョンが不適切です。\n"
                                       "この鈴舟で実行可能なのはCompVerが[100]以下のものです。");
// Expected with ErrState 5, when the document itself is absent; an absent ScriptFile leaves
// ErrState at 0 and gives no reason text.
const QString kMissing = QStringLiteral("ファイルが見つかりません。");

// One call of the runner, copied so that it can be checked after Execute has returned.
struct ScriptRun {
    QString context;
    QString source;
};

class ToolBarScriptTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        KavioZBScriptRunner::SetRunner([this](const QString& context, const QString& source) {
            runs.push_back({context, source});
        });
    }
    void TearDown() override { KavioZBScriptRunner::SetRunner(nullptr); }

    QString Path(const QString& name) const { return dir_.filePath(name); }
    FolderItem Item(const QString& name) const { return FolderItem(Path(name)); }

    std::vector<ScriptRun> runs;
    QTemporaryDir dir_;
};

} // namespace

// A document whose name is not UTF-8 (a lone 0xFF, a Latin-1 "é"), in a
// folder whose name is not either, is read by its bytes: it runs, and the
// script file it names beside it is found.
TEST_F(ToolBarScriptTest, ADocumentWhoseNameIsNotUtf8Runs) {
    // Kept as bytes throughout: 0xE9 alone is not valid UTF-8, so a trip through QString could
    // change the name and miss the folder.
    const QByteArray folder = QFile::encodeName(dir_.path()) + "/t\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const test::ScopedTreeRemoval removal(folder);
    ASSERT_TRUE(test::WriteBytes(folder + "/s.txt", "from;file"));
    // The dot ends the hex escapes; a hex digit in its place would be read as part of the escape.
    for (const QByteArray& name : {QByteArray("s\xff.ppref"), QByteArray("l\xe9.ppref")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem document = FolderItem::FromNativeBytes(folder + '/' + name);
        ASSERT_TRUE(test::WriteBytes(document.PathBytes(),
                                     "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\nScriptFile=[s.txt]\n"));
        const ToolBarScript script(document);
        EXPECT_EQ(script.ErrState, 0);
        EXPECT_TRUE(script.IsScriptExcutable);
        // The ";" in s.txt comes out as a carriage return, just as in an inline Script.
        EXPECT_EQ(script.Source, QStringLiteral("from\rfile"));
    }
}

TEST_F(ToolBarScriptTest, DocumentsRunOrAreRefusedForTheirReason) {
    struct Case {
        const char* label;
        QByteArray document;
        QByteArray scriptFile; // written as "s.txt" when not empty
        bool runs;
        QString context;
        QString source;
        // 0 also goes with a refusal, when the document is fine but yields no script text, so it
        // does not by itself mean that the script runs.
        int64_t errState;
        QString reason;
    };
    const QByteArray head = "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n";
    // The two size cases sit on either side of the limit: 102,400 bytes (100 x 1024) run, one byte
    // more is refused without a reason text.
    const Case cases[] = {
        {"\";\" is a line break", head + "Script=[a = 1;b = 2]\n", {}, true, "KavioScriptGlobalContext", "a = 1\rb = 2", 0, {}},
        {"also inside a string literal", head + "Script=[Print \"x;y\"]\n", {}, true, "KavioScriptGlobalContext",
         "Print \"x\ry\"", 0, {}},
        {"the named context", head + "InitalContext=[FolderViewer]\nScript=[x]\n", {}, true, "FolderViewer", "x", 0, {}},
        {"an empty context: the global one", head + "InitalContext=[]\nScript=[x]\n", {}, true,
         "KavioScriptGlobalContext", "x", 0, {}},
        {"CompVersion 100 runs", head + "!CompVersion=[100]\nScript=[x]\n", {}, true, "KavioScriptGlobalContext", "x", 0, {}},
        {"CompVersion 101 is too new", head + "!CompVersion=[101]\nScript=[x]\n", {}, false, {}, {}, 2, kTooNew},
        {"Script before ScriptFile", head + "Script=[inline]\nScriptFile=[s.txt]\n", "from;file", true,
         "KavioScriptGlobalContext", "inline", 0, {}},
        {"ScriptFile when Script is empty", head + "ScriptFile=[s.txt]\n", "from;file", true,
         "KavioScriptGlobalContext", "from\rfile", 0, {}},
        {"a missing ScriptFile", head + "ScriptFile=[none.txt]\n", {}, false, {}, {}, 0, {}},
        {"an oversized ScriptFile", head + "ScriptFile=[s.txt]\n", QByteArray(102401, 'x'), false, {}, {}, 0, {}},
        {"a ScriptFile of the largest size", head + "ScriptFile=[s.txt]\n", QByteArray(102400, 'x'), true,
         "KavioScriptGlobalContext", QString(102400, QLatin1Char('x')), 0, {}},
        {"a ScriptFile outside the folder", head + "ScriptFile=[../s.txt]\n", "outside", false, {}, {}, 0, {}},
        {"a ScriptFile path", head + "ScriptFile=[sub/s.txt]\n", "outside", false, {}, {}, 0, {}},
        {"no script at all", head, {}, false, {}, {}, 0, {}},
        {"another kind of document", "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\nScript=[x]\n", {}, false,
         {}, {}, 1, kWrongKind},
        {"not a settings document", "Script=[x]\n", {}, false, {}, {}, 1, kWrongKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the folder itself as well, so the mkpath below makes it again together with sub,
        // and no file of the case before is left.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path() + QStringLiteral("/sub"));
        ASSERT_TRUE(test::WriteAll(Path("item.ppref"), c.document));
        if (!c.scriptFile.isEmpty()) {
            ASSERT_TRUE(test::WriteAll(Path("s.txt"), c.scriptFile));
            // The copy in sub makes sure that "sub/s.txt" is refused for being a path and not for
            // want of a file.
            ASSERT_TRUE(test::WriteAll(Path("sub/s.txt"), c.scriptFile));
        }
        // New for the case, so the message counts below cover this case alone.
        auto prompter = std::make_shared<ScriptedPrompter>();
        ModMessage::ScopedPrompter scope(prompter);
        runs.clear();

        const ToolBarScript script(Item("item.ppref"));
        EXPECT_EQ(script.IsExecutable(), c.runs);
        EXPECT_EQ(script.ErrState, c.errState);
        // Called on a refused document too, since this is the call that shows the message.
        script.Execute();
        if (c.runs) {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].context, c.context);
            EXPECT_EQ(runs[0].source, c.source);
            EXPECT_TRUE(prompter->Messages().empty());
        } else {
            EXPECT_TRUE(runs.empty());
            // An ASSERT, because the next line takes element 0.
            ASSERT_EQ(prompter->Messages().size(), 1u);
            const MessageRequest shown = prompter->Messages()[0];
            EXPECT_EQ(shown.message, kRefused.arg(QStringLiteral("item.ppref")) + c.reason);
            EXPECT_EQ(shown.kind, 3) << "a stop message";
            EXPECT_TRUE(shown.cancel.isEmpty()) << "one button";
        }
    }
}

TEST_F(ToolBarScriptTest, AMissingDocumentIsRefusedWithAnEmptyName) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const ToolBarScript script(Item("gone.ppref"));
    EXPECT_EQ(script.ErrState, 5);
    script.Execute();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    // Although the item was given as gone.ppref, the name in the message is empty, so %1 is
    // replaced by nothing.
    EXPECT_EQ(prompter->Messages()[0].message, kRefused.arg(QString()) + kMissing);
    EXPECT_EQ(ToolBarScript(FolderItem()).ErrState, 5);
}

TEST_F(ToolBarScriptTest, TheDocumentIsReadAnewAndWithoutRunnerNothingRuns) {
    ASSERT_TRUE(test::WriteAll(Path("item.ppref"), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\nScript=[one]\n"));
    EXPECT_EQ(ToolBarScript(Item("item.ppref")).Source, QStringLiteral("one"));
    // Same path and same length as before, so the size gives no hint that the content changed.
    ASSERT_TRUE(test::WriteAll(Path("item.ppref"), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\nScript=[two]\n"));
    const ToolBarScript script(Item("item.ppref"));
    EXPECT_EQ(script.Source, QStringLiteral("two"));

    test::SyslogCapture log;
    // Takes out the runner SetUp registered. The script is executable, so Execute gets as far as
    // needing a runner and logs that there is none.
    KavioZBScriptRunner::SetRunner(nullptr);
    script.Execute();
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(log.Contains(QStringLiteral("no script runner is registered")));
}
