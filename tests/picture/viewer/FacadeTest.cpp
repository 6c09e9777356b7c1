// The picture-viewer facade: redraws handed over from workers, nested full
// redraws and the redraw's timing line; closing tabs and windows with the
// window's answers.
#include "ViewerFixture.h"

#include "core/prefs/SpFolders.h"
#include "support/MainThreadFsCalls.h"
#include "support/SyslogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <atomic>
#include <set>
#include <thread>

namespace kavio::viewer_test {
namespace {

// A picture window that records the full redraws (and their thread), can
// refuse to close chosen tabs or the whole window, and can ask for a full
// redraw from inside one.
class RecordingWindow : public WinPictureViewer {
public:
    int fullRedraws = 0;
    bool fullRedrawOffMain = false;
    // Good for one nested redraw: the handler clears it before asking, so the inner redraw does
    // not ask again.
    bool nestOnce = false;
    bool refuseWindow = false;
    // The raw pointers are only compared with the stack being asked about, never followed.
    std::set<ItemStatusStack*> refusedTabs;
    // The questions in the order they came: "window" for the whole window, otherwise the display
    // name of the tab's file.
    QStringList asked;

protected:
    void Event_ViewerRedrawReqired(const PictureWindowStatusRef&) override {
        ++fullRedraws;
        if (QThread::currentThread() != qApp->thread()) fullRedrawOffMain = true;
        if (nestOnce) {
            // Cleared before the inner call; done afterwards, each nested redraw would start
            // another and the recursion would not end.
            nestOnce = false;
            VIF()->Redraw(true);
        }
    }
    // In both closing questions true means cancel: the window or the tab stays open.
    bool Event_ViewerCancelCloseAllTabs() override {
        asked << QStringLiteral("window");
        return refuseWindow;
    }
    bool Event_ViewerCancelCloseTab(const ItemStatusStackRef& stack) override {
        asked << std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus())->GetDisplayName();
        return refusedTabs.count(stack.get()) > 0;
    }
};

class FacadeTest : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // Has to be in place before a test makes its first viewer, as Rec casts that viewer's
        // window without checking its type.
        PictureViewerInterface::SetWindowMaker([] { return new RecordingWindow(); });
    }
    static RecordingWindow* Rec(const VifRef& vif) { return static_cast<RecordingWindow*>(vif->View()); }
    // A viewer with tabs on pictures named a.png, b.png, ...
    VifRef ViewerWithTabs(int count) {
        // The first tab comes with the viewer, so the loop adds count - 1 more: a count of 3 gives
        // a.png, b.png and c.png, the last one current.
        VifRef vif = PictureViewerInterface::New(PictureFile(QStringLiteral("a.png"), 8, 8, Qt::red));
        UntilRead(vif);
        for (int i = 1; i < count; ++i)
            vif->OpenTab(PictureFile(QString(QChar('a' + i)) + QStringLiteral(".png"), 8, 8, Qt::blue));
        // The read's own redraw done, the test counts its own.
        UntilRead(vif);
        // Reset only after the reads are done, as a redraw brought by a late read would be added
        // to the test's own count.
        Rec(vif)->fullRedraws = 0;
        return vif;
    }
    static QStringList Names(const VifRef& vif) {
        QStringList names;
        for (const KavioFileRef& f : vif->Files()) names << f->DisplayName();
        return names;
    }
};

TEST_F(FacadeTest, AWorkerRedrawIsHandedToTheMainThreadOnceAndRunsThereLater) {
    const VifRef vif = ViewerWithTabs(1);
    test::SyslogCapture log;
    std::thread worker([&] { vif->Redraw(true); });
    // After the join the request has been made, but this thread has not run its event loop since.
    // The count of 0 is therefore certain and not a matter of timing; the redraw comes only while
    // WaitUntil lets events through.
    worker.join();
    EXPECT_EQ(Rec(vif)->fullRedraws, 0) << "nothing drawn on the worker";
    EXPECT_EQ(log.CountOf(QStringLiteral("バックグラウンドタスクから再描画が要求されました。メインスレッドに処理を依頼します")), 1);
    EXPECT_TRUE(test::WaitUntil([&] { return Rec(vif)->fullRedraws == 1; }, 5000));
    EXPECT_FALSE(Rec(vif)->fullRedrawOffMain);

}

TEST_F(FacadeTest, ANestedFullRedrawIsLoggedAndStillRuns) {
    const VifRef vif = ViewerWithTabs(1);
    Rec(vif)->nestOnce = true;
    test::SyslogCapture log;
    vif->Redraw(true);
    // One for the outer redraw and one for the request made inside it: nesting is reported, not
    // suppressed.
    EXPECT_EQ(Rec(vif)->fullRedraws, 2);
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画要求がネストしています")), 1);
    vif->Redraw(true);
    EXPECT_EQ(log.CountOf(QStringLiteral("再描画要求がネストしています")), 1) << "the flag was cleared";
}

// The limit is judged on the exact time and not on the printed one. 100000 microseconds is just
// 100 ms and stays out of the error log, while 100001 goes in, though both print as 100.0ms.
TEST_F(FacadeTest, TheRedrawTimingLineGoesToTheErrorLogOnlyAbove100ms) {
    const VifRef vif = ViewerWithTabs(1);
    struct Row {
        double elapsedUs;
        const char* line;
        bool error;
    };
    const Row rows[] = {
        {12500, "Redraw:12.5ms", false},
        {250, "Redraw:.25ms", false},
        {3000, "Redraw:3.0ms", false},
        {100000, "Redraw:100.0ms", false},
        {100001, "Redraw:100.0ms", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        std::atomic<int> calls{0};
        // The first reading is the start and later ones the end, in microseconds: 1000 and 1000 +
        // 12500 make 12.5 ms.
        PictureViewerInterface::SetRedrawClock([&calls, r] { return calls++ == 0 ? 1000.0 : 1000.0 + r.elapsedUs; });
        // A new capture for each row, so that two rows with the same text do not add up.
        test::SyslogCapture errors;
        vif->Redraw(false);
        EXPECT_EQ(errors.CountOf(QString::fromUtf8(r.line)), r.error ? 1 : 0);
    }
}

TEST_F(FacadeTest, CloseTabAsksTheWindowAndTheLastTabClosesTheViewer) {
    const VifRef vif = ViewerWithTabs(3);
    // Indexes run from 0, so with three tabs 3 is the first invalid one.
    EXPECT_FALSE(vif->CloseTab(3)) << "index equal to the tab count";
    EXPECT_EQ(Names(vif), (QStringList{"a.png", "b.png", "c.png"}));

    vif->Status()->StatusTable()->ChangeStack(1);
    EXPECT_TRUE(vif->CloseTab(-1)) << "the current tab";
    EXPECT_EQ(Names(vif), (QStringList{"a.png", "c.png"}));
    // Only b.png was asked about, so the call with the invalid index put no question to the
    // window.
    EXPECT_EQ(Rec(vif)->asked, QStringList{"b.png"});

    // With b.png gone, index 0 is a.png. Its refusal is lifted further down, before it is closed
    // as the only tab.
    Rec(vif)->refusedTabs.insert(vif->Status()->StatusTable()->GetAt(0).get());
    EXPECT_FALSE(vif->CloseTab(0));
    EXPECT_EQ(Names(vif).size(), 2);

    EXPECT_TRUE(vif->CloseTab(1));
    Rec(vif)->refusedTabs.clear();
    // Taken before the close, since the viewer gives up its window there. The QPointer turns null
    // by itself once the window is deleted, and Settle lets a deletion still waiting run first.
    const QPointer<PictureViewerBaseWindow> window = vif->View();
    EXPECT_TRUE(vif->CloseTab(0)) << "the only tab";
    EXPECT_TRUE(vif->IsClosed());
    EXPECT_EQ(vif->ViewerWindow(), nullptr);
    EXPECT_EQ(PictureViewerMng::CountViewer(), 0);
    Settle();
    EXPECT_TRUE(window.isNull()) << "the window went";
}

TEST_F(FacadeTest, CloseAllAsksTheWindowThenEachTabFromTheLastAndStopsAtTheFirstRefusal) {
    const VifRef vif = ViewerWithTabs(3);
    Rec(vif)->refusedTabs.insert(vif->Status()->StatusTable()->GetAt(1).get());
    EXPECT_FALSE(vif->Close(true));
    // The window agrees, c.png closes, b.png refuses and a.png is not asked at all. What closed
    // before the refusal stays closed, so two tabs are left.
    EXPECT_EQ(Rec(vif)->asked, (QStringList{"window", "c.png", "b.png"}));
    EXPECT_EQ(Names(vif), (QStringList{"a.png", "b.png"}));
    EXPECT_FALSE(vif->IsClosed());

    Rec(vif)->asked.clear();
    Rec(vif)->refuseWindow = true;
    EXPECT_FALSE(vif->Close(true));
    // A refusal by the window itself comes before any tab is asked, and so costs no tab.
    EXPECT_EQ(Rec(vif)->asked, QStringList{"window"});
    EXPECT_EQ(Names(vif).size(), 2);

    Rec(vif)->refuseWindow = false;
    Rec(vif)->refusedTabs.clear();
    EXPECT_TRUE(vif->Close(true));
    EXPECT_TRUE(vif->IsClosed());
    EXPECT_EQ(PictureViewerMng::CountViewer(), 0);
    EXPECT_TRUE(vif->Close(true)) << "closed already: no question";
    // The table keeps one stack even after closing; code that holds on to the status still finds
    // an entry there.
    EXPECT_EQ(vif->Status()->StatusTable()->StackCount(), 1);
}

TEST_F(FacadeTest, TheCloseBoxRunsTheClosingQuestionsAndARefusalKeepsTheWindow) {
    const VifRef vif = ViewerWithTabs(2);
    Rec(vif)->refuseWindow = true;
    // QWidget::close answers false when the window turned the close event down, which carries the
    // refusal out to the caller.
    EXPECT_FALSE(vif->View()->close());
    EXPECT_FALSE(vif->IsClosed());
    Rec(vif)->refuseWindow = false;
    const QPointer<PictureViewerBaseWindow> window = vif->View();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(vif->IsClosed());
    EXPECT_EQ(PictureViewerMng::CountViewer(), 0);
}

// The home folder is made as a window's folder is: the main thread asks its
// disk nothing.
TEST_F(FacadeTest, OpenTabWithoutAFileShowsTheHomeFolderAndFilesFollowTabOrder) {
    const VifRef vif = ViewerWithTabs(2);
    const std::string home = QDir::homePath().toStdString();
    SpFolders::HomeFolder(); // asked once at start-up, as the program does
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { vif->OpenTab(nullptr); });
    // rfind with start 0 can match only at the beginning, so the check reads: this path does not
    // start with the home folder.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(home, 0), 0u) << test::Describe({call});
    ASSERT_EQ(vif->Files().size(), 3u);
    EXPECT_EQ(vif->Files()[2]->GetFolderItem().NativePath(), QDir::homePath());
    EXPECT_EQ(vif->Status()->StatusTable()->CrIndex(), 2);
}

TEST_F(FacadeTest, ReflectRebuildsTheWindowOnTheSameStatusAndAClosedViewerStaysClosed) {
    const VifRef vif = ViewerWithTabs(2);
    const QPointer<PictureViewerBaseWindow> old = vif->View();
    vif->Reflesh();
    Settle();
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(vif->View(), nullptr);
    // The new window takes its tabs from the status that the viewer kept, without the files being
    // opened again here.
    EXPECT_EQ(Window(vif)->MTab()->TabCount(), 2);
    // The rebuilt window is a new RecordingWindow whose count starts at 0, so this is the redraw
    // of the rebuild itself.
    EXPECT_EQ(Rec(vif)->fullRedraws, 1);

    vif->Close(false);
    // On a closed viewer the same call must not bring a window back.
    vif->Reflesh();
    EXPECT_EQ(vif->View(), nullptr);
    // A closed viewer can still hand out its archive, but refuses to take one in.
    const DictionaryRef archive = vif->GetArchiveViewer(true);
    EXPECT_FALSE(vif->SetArchiveViewer(archive));
}

} // namespace
} // namespace kavio::viewer_test
