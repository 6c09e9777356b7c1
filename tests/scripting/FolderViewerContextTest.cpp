// The folder-viewer context on real controllers over temporary folders: no
// window, the front window as target, choosing and closing viewers,
// selecting by number, a new folder under a taken name, the window's archive
// kept through the script preferences, and the commands' table.
#include "ViewerScriptFixture.h"

#include "runtime/SelectFolderDialog.h"
#include "scripting/KavioScriptWindow.h"
#include "support/DevLogCapture.h"
#include "support/MainThreadFsCalls.h"

namespace kavio::test {
namespace {

using FolderViewerContext = ViewerScriptTest;

TEST_F(FolderViewerContext, WithoutAWindowEveryFunctionIsNeutral) {
    const FolderItem dir = MakeDir(QStringLiteral("plain"));
    const ScriptRunResult run = Run(QStringLiteral("Print Folder + \"|\" + Str(Count) + \"|\" + Str(HistoryEnableBack) + \"|\" + "
                                                   "Func_CreateFolder(\"x\") + \"|\" + Archive + \"|\" + Str(Viewer_Count)\r"
                                                   "Open(\"%1\")\rSelectAtNum(1, False)\rSetArchive(\"\")\rViewer_Close\r"
                                                   "Func_TrashSelection\rFunc_SlideShow")
                                        .arg(dir.NativePath()),
                                    QStringLiteral("FolderViewer"));
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("|0|False|||0"));
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(prompter->Messages().empty());
}

TEST_F(FolderViewerContext, TargetsTheFrontWindowAndChoosesByIndex) {
    const FolderItem a = MakeDir(QStringLiteral("a"), {QStringLiteral("1"), QStringLiteral("2")});
    const FolderItem b = MakeDir(QStringLiteral("b"), {QStringLiteral("1")});
    const ViewerInterfaceRef first = ShownViewer(a);
    const ViewerInterfaceRef second = ShownViewer(b);
    ASSERT_EQ(FolderViewerMng::GetFrontViewer(), second);

    // The front window first; index 0 the one opened first; the count as the
    // index leaves no target, and an index in range gives one again.
    EXPECT_EQ(Run(QStringLiteral("Dim s As String\r"
                                 "s = Folder + \"|\" + Str(Count) + \"|\"\r"
                                 "Viewer_SelectAtIndex(0)\rs = s + Folder + \"|\" + Str(Count) + \"|\"\r"
                                 "Viewer_SelectAtIndex(Viewer_Count)\rs = s + Folder + \"|\" + Str(Count) + \"|\"\r"
                                 "Viewer_SelectAtIndex(-1)\rs = s + Folder + \"|\"\r"
                                 "Viewer_SelectAtIndex(1)\rPrint s + Folder"),
                  QStringLiteral("FolderViewer"))
                  .result,
              b.NativePath() + QStringLiteral("|1|") + a.NativePath() + QStringLiteral("|2||0||") + b.NativePath());

    // A new window on a folder; the target stays until chosen. A path that
    // names nothing opens nothing. (The target is chosen first: which window
    // is in front after the run above depends on when the window system's
    // activations arrive, which a busy machine delays.)
    const FolderItem c = MakeDir(QStringLiteral("c"));
    EXPECT_EQ(Run(QStringLiteral("Viewer_SelectAtIndex(1)\rViewer_OpenNewViewer(\"%1\")\rViewer_OpenNewViewer(\"%1/missing\")\r"
                                 "Viewer_OpenNewViewer(\"relative\")\r"
                                 "Dim s As String\rs = Folder + \"|\" + Str(Viewer_Count)\r"
                                 "Viewer_SelectAtIndex(Viewer_Count - 1)\rPrint s + \"|\" + Folder")
                      .arg(c.NativePath()),
                  QStringLiteral("FolderViewer"))
                  .result.toStdString(),
              (b.NativePath() + QStringLiteral("|3|") + c.NativePath()).toStdString());
}

TEST_F(FolderViewerContext, OpenShowsAFolderAndTheHistoryGrows) {
    const FolderItem a = MakeDir(QStringLiteral("a"));
    const FolderItem b = MakeDir(QStringLiteral("b"));
    const ViewerInterfaceRef viewer = ShownViewer(a);
    EXPECT_EQ(Run(QStringLiteral("Dim s As String\rs = Str(HistoryEnableBack)\r"
                                 "Open(\"%1/none\")\rs = s + Folder\r"
                                 "Open(\"%1\")\rs = s + \"|\" + Folder + \"|\" + Str(HistoryEnableBack) + Str(HistoryEnablePrev)\r"
                                 "HistoryBack\rs = s + \"|\" + Folder + \"|\" + Str(HistoryEnablePrev)\r"
                                 "HistoryPrev\rPrint s + \"|\" + Folder")
                      .arg(b.NativePath()),
                  QStringLiteral("FolderViewer"))
                  .result,
              QStringLiteral("False") + a.NativePath() + QStringLiteral("|") + b.NativePath() + QStringLiteral("|TrueFalse|") +
                  a.NativePath() + QStringLiteral("|True|") + b.NativePath());
}

// Whether the path a script opens is there is asked on a worker while the
// script waits: the main thread asks its disk nothing.
TEST_F(FolderViewerContext, OpeningAPathAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem a = MakeDir(QStringLiteral("a"));
    const FolderItem b = MakeDir(QStringLiteral("b"));
    const FolderItem c = MakeDir(QStringLiteral("c"));
    const ViewerInterfaceRef viewer = ShownViewer(a);
    ScriptRunResult run;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        run = Run(QStringLiteral("Open(\"%1/none\")\rOpen(\"%1\")\rDim s As String\rs = Folder\r"
                                 "Viewer_OpenNewViewer(\"%2/none\")\rViewer_OpenNewViewer(\"%2\")\r"
                                 "Print s + \"|\" + Str(Viewer_Count)")
                      .arg(b.NativePath(), c.NativePath()),
                  QStringLiteral("FolderViewer"));
    });
    for (const test::FsCall& call : calls) {
        const QString path = QString::fromStdString(call.path);
        EXPECT_FALSE(path.startsWith(b.NativePath()) || path.startsWith(c.NativePath())) << test::Describe({call});
    }
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, b.NativePath() + QStringLiteral("|2"));
}

// SelectAtNum(n, add): False selects the one item (an already selected one
// stays, the rest too), True toggles it; a number outside clears with False
// and does nothing with True. The window draws its panels again, so the
// cells show the new selection.
TEST_F(FolderViewerContext, SelectAtNumSelectsOrToggles) {
    const ViewerInterfaceRef viewer = ShownViewer(MakeDir(QStringLiteral("f"), {QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"), QStringLiteral("f4")}));
    const auto selected = [&] {
        QString out;
        const KavioFolderRef folder = viewer->Folder();
        for (int i = 1; i <= folder->Count(); ++i) out += folder->GetContentsAtNum(i)->IsSelected() ? QLatin1Char('x') : QLatin1Char('.');
        return out;
    };
    const struct {
        const char* calls;
        const char* after;
    } cases[] = {
        {"SelectAtNum(3, False)", "..x."},
        {"SelectAtNum(3, False)\rSelectAtNum(3, False)", "..x."},
        {"SelectAtNum(3, False)\rSelectAtNum(1, True)", "x.x."},
        {"SelectAtNum(3, False)\rSelectAtNum(1, True)\rSelectAtNum(3, False)", "x.x."},
        {"SelectAtNum(3, False)\rSelectAtNum(3, True)", "...."},
        {"SelectAtNum(2, True)\rSelectAtNum(2, True)", "...."},
        {"SelectAtNum(2, False)\rSelectAtNum(0, True)", ".x.."},
        {"SelectAtNum(2, False)\rSelectAtNum(0, False)", "...."},
        {"SelectAtNum(2, False)\rSelectAtNum(9, False)", "...."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        const int redraws = calls->fullRedraws;
        Run(QStringLiteral("SelectAtNum(0, False)\r") + QString::fromUtf8(c.calls), QStringLiteral("FolderViewer"));
        EXPECT_EQ(selected(), QString::fromUtf8(c.after));
        EXPECT_GT(calls->fullRedraws, redraws);
    }
}

TEST_F(FolderViewerContext, CreateFolderNumbersATakenName) {
    const FolderItem dir = MakeDir(QStringLiteral("p"));
    QDir(dir.NativePath()).mkdir(QStringLiteral("new"));
    ShownViewer(dir);
    const ScriptRunResult run = Run(QStringLiteral("Print Func_CreateFolder(\"new\") + \"|\" + Func_CreateFolder(\"other\")"),
                                    QStringLiteral("FolderViewer"));
    const QStringList parts = run.result.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 2) << run.result.toStdString();
    EXPECT_NE(parts[0], QStringLiteral("new"));
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("new"))) << parts[0].toStdString();
    EXPECT_EQ(parts[1], QStringLiteral("other"));
    EXPECT_TRUE(QDir(dir.NativePath() + QLatin1Char('/') + parts[0]).exists());
    EXPECT_TRUE(QDir(dir.NativePath() + QStringLiteral("/other")).exists());
}

// The archive keeps the frame and bars, not the tabs: restoring it after a
// change brings the frame back and leaves the tabs; bytes that are no
// archive change nothing.
TEST_F(FolderViewerContext, SetArchiveOfArchiveKeepsTheTabs) {
    const FolderItem a = MakeDir(QStringLiteral("a"));
    const ViewerInterfaceRef viewer = ShownViewer(a);
    const ViewerWindowStatusRef status = viewer->Status();
    status->ContainerWidth = 777;
    status->SidebarWidth = 150;
    EXPECT_FALSE(Run(QStringLiteral("KS_SetPref(\"frame\", Archive)"), QStringLiteral("FolderViewer")).failed);

    status->StatusTable()->InsertNewStack(true, -1);
    const int64_t tabs = status->StatusTable()->StackCount();
    status->ContainerWidth = 500;
    status->SidebarWidth = 300;
    EXPECT_FALSE(Run(QStringLiteral("SetArchive(KS_GetPref(\"frame\"))"), QStringLiteral("FolderViewer")).failed);
    EXPECT_EQ(status->ContainerWidth, 777);
    EXPECT_EQ(status->SidebarWidth, 150);
    EXPECT_EQ(status->StatusTable()->StackCount(), tabs);

    // Bytes the archive reader rejects.
    for (const char* bytes : {"\"garbage\"", "Chr(0) + Chr(0) + Chr(3) + Chr(132) + Chr(255)"}) {
        SCOPED_TRACE(bytes);
        const ScriptRunResult run = Run(QStringLiteral("SetArchive(%1)").arg(QString::fromUtf8(bytes)), QStringLiteral("FolderViewer"));
        EXPECT_FALSE(run.failed);
        EXPECT_EQ(status->ContainerWidth, 777);
        EXPECT_EQ(status->StatusTable()->StackCount(), tabs);
    }
}

TEST_F(FolderViewerContext, CloseTargetsTheWindowNowInFront) {
    const ViewerInterfaceRef a = ShownViewer(MakeDir(QStringLiteral("a")));
    const ViewerInterfaceRef b = ShownViewer(MakeDir(QStringLiteral("b")));
    const ViewerInterfaceRef c = ShownViewer(MakeDir(QStringLiteral("c")));
    EXPECT_EQ(Run(QStringLiteral("Viewer_Close\rPrint Folder + \"|\" + Str(Viewer_Count)"), QStringLiteral("FolderViewer")).result,
              FolderOf(b) + QStringLiteral("|2"));
    EXPECT_TRUE(c->IsClosed());
    FlushDeletes();
    a->Show();
    WindowList::BringToFront(a->ViewerWindow());
    EXPECT_EQ(Run(QStringLiteral("Viewer_Close\rViewer_Close\rPrint \"[\" + Folder + \"]\" + Str(Viewer_Count)"),
                  QStringLiteral("FolderViewer"))
                  .result,
              QStringLiteral("[]0"));
    FlushDeletes();
}

// The commands go through the folder window's table: an entry that is not
// there is logged and does nothing; a filled one gets the target.
TEST_F(FolderViewerContext, CommandsGoThroughTheTable) {
    const ViewerInterfaceRef viewer = ShownViewer(MakeDir(QStringLiteral("a")));
    QStringList calls;
    ViewerOFIOperations::Table& table = ViewerOFIOperations::Current();
    table.ExchangeTo = [&](const ViewerOFIOperations::Viewer& v, const QString& format) {
        calls << QStringLiteral("ExchangeTo ") + format + (v == viewer ? QStringLiteral(" target") : QString());
        return true;
    };
    table.ExportPicture = nullptr;
    table.SetLabel = [&](const ViewerOFIOperations::Viewer&, int64_t label) { calls << QStringLiteral("SetLabel %1").arg(label); };
    table.SlideShow = [&](const ViewerOFIOperations::Viewer&) { calls << QStringLiteral("SlideShow"); };
    table.TrashAll = [&](const ViewerOFIOperations::Viewer&) {
        calls << QStringLiteral("TrashAll");
        return true;
    };
    table.Open = [&](const ViewerOFIOperations::Viewer&, bool inNewTabs) { calls << QStringLiteral("Open %1").arg(inNewTabs); };
    DevLogCapture log;
    const ScriptRunResult run = Run(QStringLiteral("Func_ExchangeSelectionImgType(\"PNGf\")\rFunc_ExportSelection\r"
                                                   "Func_SetSelectionLabel(3)\rFunc_SlideShow\rFunc_TrashSelection\r"
                                                   "Func_OpenSelection"),
                                    QStringLiteral("FolderViewer"));
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(calls, (QStringList{"ExchangeTo PNGf target", "SetLabel 3", "SlideShow", "TrashAll", "Open 0"}));
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ViewerOptionalFuncsInterface|ExportPicture: not available, nothing done")));
}

// Renewing the previews asks each selected file, which only logs that it
// keeps none.
TEST_F(FolderViewerContext, CreatePreviewAsksEachSelectedFile) {
    const ViewerInterfaceRef viewer = ShownViewer(MakeDir(QStringLiteral("p"), {QStringLiteral("a.txt")}));
    ASSERT_TRUE(viewer->SelectAtNum(1, false, false));
    DevLogCapture log;
    const ScriptRunResult run = Run(QStringLiteral("Func_CreatePreview"), QStringLiteral("FolderViewer"));
    EXPECT_FALSE(run.failed);
    EXPECT_TRUE(log.WaitFor(
        QStringLiteral("KavioFile|UpdatePICTResources:このメソッドは未実装です。廃止または実装を提供してください")));
}

// The scripting window's FolderViewer sample: a cancelled chooser does
// nothing; a chosen folder opens in a new window and the box names it.
TEST_F(FolderViewerContext, TheSampleOpensTheChosenFolder) {
    const FolderItem dir = MakeDir(QStringLiteral("chosen"));
    FolderItem answer;
    SelectFolderDialog::ScopedRunner chooser([&](const SelectFolderDialog&) { return answer; });
    KavioScriptWindow* window = KavioScriptWindow::Shared();
    window->PushButton1_Action();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(prompter->Messages().empty());

    answer = dir;
    window->PushButton1_Action();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem().NativePath(), dir.NativePath());
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("フォルダ「") + dir.NativePath() + QStringLiteral("」を開きました")});
    window->close();
    FlushDeletes();
}

} // namespace
} // namespace kavio::test
