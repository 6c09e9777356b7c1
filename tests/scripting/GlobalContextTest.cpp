// The global context: the script preferences (the system values, bytes kept
// exactly), nested runs, the path rules of the file functions on temporary
// folders, and the user-interface functions.
#include "ScriptingFixture.h"

#include "runtime/OpenDialog.h"
#include "runtime/SelectFolderDialog.h"
#include "runtime/script/HostBinding.h"
#include "runtime/script/HostRegistry.h"
#include "runtime/script/ScriptLimits.h"
#include "scripting/KavioScriptGlobalContext.h"
#include "scripting/KavioScriptMng.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::test {
namespace {

// A context with two test functions: Raw gives bytes that are no UTF-8 (a
// NUL among them), Check records what the script hands back.
class BytesContext : public KavioScriptGlobalContext {
public:
    QString FullTypeName() const override { return QStringLiteral("BytesContext"); }
    static const script::HostClass& ScriptClass() {
        using C = BytesContext;
        static const auto c = script::HostClassBuilder<C>(QStringLiteral("BytesContext"), &KavioScriptGlobalContext::ScriptClass())
                                  .Method<&C::Raw>(QStringLiteral("Raw"))
                                  .Method<&C::Check>(QStringLiteral("Check"))
                                  .Build();
        return *c;
    }
    static QByteArray Bytes() { return QByteArray("a\0\xff\xfe\x80z", 6); }
    QByteArray Raw() { return Bytes(); }
    void Check(const QByteArray& bytes) { checked.append(bytes); }
    QList<QByteArray> checked;
};

// A context whose two-argument KS_RunScript is its own, as the graphics
// context's is.
class OwnRunContext : public KavioScriptGlobalContext {
public:
    QString FullTypeName() const override { return QStringLiteral("OwnRunContext"); }
    QString KS_RunScript(const QString& source, const QString& contextName) override {
        calls << source + QLatin1Char('|') + contextName;
        return QStringLiteral("own");
    }
    QStringList calls;
};

class GlobalContext : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        script::HostRegistry::Global().Register(BytesContext::ScriptClass());
    }
    // Runs the source against the context, as a runner of that directory.
    ScriptRunResult RunWith(const QString& source, ObjectRef context, const FolderItem& directory = FolderItem()) {
        KavioZBScript runner;
        if (!directory.IsNull()) runner.SetSourceDirectory(directory);
        if (auto* global = dynamic_cast<KavioScriptGlobalContext*>(context.get())) global->AttachOpener(runner.Opener());
        runner.SetContext(std::move(context));
        runner.SetSource(source);
        runner.Run();
        return {runner.GetResult(), runner.Failed()};
    }
};

TEST_F(GlobalContext, PreferencesKeepSystemValuesAndBytes) {
    EXPECT_EQ(RunScript("Print KS_GetPref(\"__System.App\")").result, QStringLiteral("name=kAvio3&ver=f101"));
    const ScriptRunResult run = RunScript(
        "KS_SetPref(\"__System.Version\", \"9999\")\r"
        "KS_SetPref(\"later\", \"kept\")\r"
        "KS_SetObjectPref(\"obj\", Nil)\r"
        "If KS_GetObjectPref(\"never set\") = Nil And KS_GetPref(\"never set\") = \"\" Then Print KS_GetPref(\"__SYSTEM.version\")");
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("0005"));
    // A later run reads what an earlier one stored; none keeps its key.
    EXPECT_EQ(RunScript("Print KS_GetPref(\"LATER\")").result, QStringLiteral("kept"));
    EXPECT_TRUE(KavioScriptMng::HasKey(QStringLiteral("obj")));
    EXPECT_TRUE(KavioScriptMng::GetPref(QStringLiteral("obj")).IsNil());

    // Bytes that are no UTF-8, NULs among them, come back exactly.
    auto context = std::make_shared<BytesContext>();
    EXPECT_FALSE(RunWith("KS_SetPref(\"raw\", Raw)\rCheck(KS_GetPref(\"raw\"))", context).failed);
    ASSERT_EQ(context->checked.size(), 1);
    EXPECT_EQ(context->checked[0], BytesContext::Bytes());
    EXPECT_EQ(context->KS_GetPref(QStringLiteral("raw")), BytesContext::Bytes());
}

TEST_F(GlobalContext, NestedRuns) {
    // Apostrophes become quotation marks; the outer run gets the last print.
    EXPECT_EQ(RunScript("Print KS_RunScript(\"Print 'a'\" + Chr(13) + \"Print 'b'\") + \"!\"").result, QStringLiteral("b!"));
    EXPECT_EQ(RunScript("Print KS_RunScript(\"Print 1\", \"NoSuchContext\")").result, QStringLiteral("1"));

    // The one-argument form goes through the context's own two-argument one.
    auto own = std::make_shared<OwnRunContext>();
    EXPECT_EQ(RunWith("Print KS_RunScript(\"x\")", own).result, QStringLiteral("own"));
    EXPECT_EQ(own->calls, QStringList({"x|"}));

    // A stored context serves a later nested run; a missing one is logged
    // and the source runs without a context.
    SyslogCapture syslog;
    EXPECT_EQ(RunScript("Dim o As Object\rKS_SetObjectPref(\"ctx\", o)\r"
                        "Print KS_RunScriptWithContext(\"Print 'no context'\", \"nothing here\")")
                  .result,
              QStringLiteral("no context"));
    EXPECT_TRUE(syslog.Contains(QStringLiteral(
        "[err] sender=KSGlobalContextt,msg=Err@KS_RunScriptWithContext -- コンテキスト nothing hereは定義されていません")));
    auto stored = std::make_shared<BytesContext>();
    KavioScriptMng::SetPref(QStringLiteral("ctx"), Variant(ObjectRef(stored)));
    EXPECT_EQ(RunScript("Print KS_RunScriptWithContext(\"Check(Raw)\" + Chr(13) + \"Print 'ran'\", \"CTX\")").result,
              QStringLiteral("ran"));
    EXPECT_EQ(stored->checked.size(), 1);
    KavioScriptMng::SetPref(QStringLiteral("ctx"), Variant());
}

// Names resolve inside the runner's directory (links followed), else as full
// paths; without a directory set, inside the program's folder.
TEST_F(GlobalContext, PathRules) {
    QTemporaryDir dir;
    QTemporaryDir other;
    ASSERT_TRUE(WriteAll(dir.filePath("a.txt"), "text of a"));
    ASSERT_TRUE(WriteAll(other.filePath("b.txt"), "text of b"));
    ASSERT_TRUE(QFile::link(other.filePath("b.txt"), dir.filePath("link.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(WriteAll(dir.filePath("sub/c.txt"), "text of c"));
    const FolderItem folder(dir.path());
    auto context = std::make_shared<KavioScriptGlobalContext>();
    KavioZBScript runner;
    runner.SetSourceDirectory(folder);
    context->AttachOpener(runner.Opener());

    const struct {
        QByteArray path;
        QByteArray item; // KS_GetFolderItem
        QByteArray text; // KS_OpenTextFile
    } cases[] = {
        {"a.txt", QFile::encodeName(dir.filePath("a.txt")), "text of a"},
        {"missing.txt", QFile::encodeName(dir.filePath("missing.txt")), ""},
        {"link.txt", QFile::encodeName(other.filePath("b.txt")), "text of b"},
        {"sub/c.txt", QFile::encodeName(dir.filePath("sub/c.txt")), "text of c"},
        {QFile::encodeName(other.filePath("b.txt")), QFile::encodeName(other.filePath("b.txt")), "text of b"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(context->KS_GetFolderItem(c.path), c.item);
        EXPECT_EQ(context->KS_OpenTextFile(c.path), c.text);
    }

    // The default directory is the program's folder; no opener: full paths.
    runner.SetSourceDirectory(FolderItem());
    EXPECT_EQ(context->KS_GetFolderItem("x.txt"), QFile::encodeName(QCoreApplication::applicationDirPath() + "/x.txt"));
    EXPECT_EQ(RunScript("Print KS_GetFolderItem(\"y.txt\")").result, QCoreApplication::applicationDirPath() + "/y.txt");
    KavioScriptGlobalContext alone;
    EXPECT_EQ(alone.KS_GetFolderItem("a.txt"), QByteArray());
    EXPECT_EQ(alone.KS_OpenTextFile(QFile::encodeName(dir.filePath("a.txt"))), QByteArray("text of a"));
}

// A FIFO would block the script and a device might never end: both, and a
// file larger than a script's text may grow, end the run with an error.
TEST_F(GlobalContext, OpenTextFileReadsOnlyRegularFilesOfTextSize) {
    QTemporaryDir dir;
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    QFile large(dir.filePath("large.txt"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(script::ScriptLimits().stringBytes + 1)); // sparse
    large.close();
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"fifo", "KS_OpenTextFile: not a regular file: "},
        {"/dev/zero", "KS_OpenTextFile: not a regular file: "},
        {"large.txt", "KS_OpenTextFile: the file is larger than 67108864 bytes: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = prompter->Messages().size();
        const ScriptRunResult run =
            RunScript(QStringLiteral("Dim s As String\rs = KS_OpenTextFile(\"%1\")\rPrint \"read\"").arg(c.name), QString(),
                      FolderItem(dir.path()));
        EXPECT_TRUE(run.failed);
        EXPECT_TRUE(run.result.isEmpty());
        ASSERT_EQ(prompter->Messages().size(), before + 1);
        EXPECT_TRUE(prompter->Messages().back().message.contains(QString::fromUtf8(c.error)))
            << prompter->Messages().back().message.toStdString();
    }
}

TEST_F(GlobalContext, BoxesAndChoosers) {
    QTemporaryDir dir;
    prompter->AnswerMessage(MessageButton::Action);
    prompter->AnswerMessage(MessageButton::Cancel);
    SelectFolderDialog::ScopedRunner folders([&](const SelectFolderDialog&) { return FolderItem(dir.path()); });
    OpenDialog::ScopedRunner files([](const OpenDialog& d) {
        EXPECT_TRUE(d.Filter.isEmpty());
        return FolderItem();
    });
    const ScriptRunResult run = RunScript(
        "Dim s As String\r"
        "If KS_YesNoBox(\"yes?\") Then s = \"Y\"\r"
        "If KS_YesNoBox(\"no?\") Then s = s + \"N\"\r"
        "KS_MsgBox(\"note\")\r"
        "Print s + \"|\" + KS_SelectFolder + \"|\" + KS_GetOpenFolderItem");
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("Y|") + dir.path() + QStringLiteral("|"));
    const std::vector<MessageRequest> boxes = prompter->Messages();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("KavioScript"));
    EXPECT_EQ(boxes[0].kind, 4);
    EXPECT_EQ(boxes[0].action, QStringLiteral("はい"));
    EXPECT_EQ(boxes[0].cancel, QStringLiteral("いいえ"));
    EXPECT_EQ(boxes[2].message, QStringLiteral("note"));
    EXPECT_TRUE(boxes[2].cancel.isEmpty());
}

// A script's text is text: its box shows tags as written, bold or not.
TEST_F(GlobalContext, AScriptsBoxShowsItsTextAsWritten) {
    const ModMessage::ScopedPrompter real(nullptr);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = text->text();
            format = text->textFormat();
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("OK")) button->click();
    });
    answer.start(5);
    EXPECT_FALSE(RunScript("KS_MsgBox(\"<b>x</b> & <i>y</i>\")").failed);
    EXPECT_EQ(shown, QStringLiteral("<b>x</b> & <i>y</i>"));
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
} // namespace kavio::test
