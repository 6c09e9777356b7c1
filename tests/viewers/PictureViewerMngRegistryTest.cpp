// The picture-viewer registry over recording viewers: where a picture opens
// (its tab, a tab of the front window or of the last one with room, a new
// window), the lookups, the lock left free on every path, bringing a tab
// forward, and the open task's order, skips, progress and cancel.
#include "messages/MC.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"
#include "viewers/PictureViewerMng.h"
#include "viewers/PictureViewerSettings.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>
#include <future>
#include <gtest/gtest.h>

namespace kavio {
namespace {

namespace PVM = PictureViewerMng;

// A viewer that records what the registry asks of it; its tabs are real
// status tables, its window a plain widget.
class RecordingViewer : public PictureViewerIF {
public:
    // A null file leaves the first tab without a picture, and Files() then passes over it. The
    // constructor does not register the viewer; the maker in SetUp and the Viewer() helper do that
    // themselves.
    explicit RecordingViewer(const KavioFileRef& file) {
        if (file) status->GetStatus()->File = file;
        window->resize(100, 100);
    }
    // Takes itself out of the registry by raw pointer, so after Close the count drops although the
    // test still holds the viewer.
    bool Close(bool) override {
        PVM::UnRegistViewer(this);
        return true;
    }
    void Redraw(bool) override { ++redraws; }
    // The file is set through GetStatus(), the current tab, so this relies on the inserted stack
    // having become current. Otherwise the file of the tab shown before would be overwritten.
    bool OpenTab(const KavioFileRef& file) override {
        status->StatusTable()->InsertNewStack(true, -1);
        status->GetStatus()->File = file;
        return true;
    }
    // Counts the call and leaves the widget alone, so a test that finds the window visible knows
    // something other than Show() made it so.
    bool Show() override {
        ++shows;
        return false;
    }
    void Reflesh() override { ++refreshes; }
    PictureWindowStatusRef Status() const override { return status; }
    QWidget* ViewerWindow() const override { return window.get(); }
    bool IsClosed() const override { return false; }
    KavioFileRef File() const override { return status->GetFile(); }
    // Gives the files in tab order. A tab whose status is of another type or has no file is left
    // out, so the result can be shorter than the stack count.
    std::vector<KavioFileRef> Files() const override {
        std::vector<KavioFileRef> files;
        for (const ItemStatusStackRef& stack : status->StatusTable()->GetStackArr()) {
            const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(stack->CrStatus());
            if (tab && tab->File) files.push_back(tab->File);
        }
        return files;
    }

    PictureWindowStatusRef status = std::make_shared<PictureWindowStatus>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    int redraws = 0;
    int shows = 0;
    int refreshes = 0;
};
using RecordingRef = std::shared_ptr<RecordingViewer>;

// The settings, the viewer maker and the registry outlive a single test, so SetUp puts them in a
// known state and TearDown undoes them.
class PictureViewerMngTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The rows below that call a window full count on this limit: 20 tabs is full, 7 has room.
        PictureViewerSettings::SetMaxTabCountPerWindow(20);
        PictureViewerSettings::SetShouldUseTab(true);
        // Registers the viewer before handing it back, so CountViewer includes it once Open
        // returns.
        PVM::SetViewerMaker([this](const KavioFileRef& file) -> PictureViewerRef {
            auto viewer = std::make_shared<RecordingViewer>(file);
            PVM::RegistViewer(viewer);
            made.push_back(viewer);
            return viewer;
        });
    }
    void TearDown() override {
        // The maker captures the fixture, so it must be gone before the fixture is destroyed.
        PVM::SetViewerMaker(nullptr);
        PVM::detail::ClearRegistry();
        PictureViewerSettings::ResetForTesting();
    }

    // The file is written on first use. Asking again for the same name gives a new KavioFile on
    // the same path, which lets tests look a picture up by path and not by object.
    KavioFileRef PictureFile(const QString& name) {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path)) test::WriteAll(path);
        return KavioFile::New(FolderItem(path));
    }
    // A registered viewer with `tabs` tabs of pictures named after `prefix`.
    RecordingRef Viewer(int tabs, const QString& prefix) {
        // The constructor supplies tab 0 and the loop starts at 1: three tabs with prefix "a" hold
        // a0.png, a1.png and a2.png, with a2.png current at index 2.
        auto viewer = std::make_shared<RecordingViewer>(PictureFile(prefix + QStringLiteral("0.png")));
        for (int i = 1; i < tabs; ++i) viewer->OpenTab(PictureFile(prefix + QString::number(i) + QStringLiteral(".png")));
        PVM::RegistViewer(viewer);
        return viewer;
    }
    static void ToFront(const RecordingRef& viewer) {
        viewer->window->show();
        WindowList::BringToFront(viewer->window.get());
    }
    // The registry lock is free: another thread gets through it at once.
    static bool LockIsFree() {
        // The count is asked from a second thread because a call from this one would prove nothing
        // if the lock lets its own holder in again.
        auto other = std::async(std::launch::async, [] { return PVM::CountViewer(); });
        return other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }

    QTemporaryDir dir;
    // Holds viewers built by a maker, not those from Viewer(), so an empty list after Open means
    // no new window was made.
    std::vector<RecordingRef> made;
};

TEST_F(PictureViewerMngTest, ANewPictureGoesToTheFrontWindowTheLastWithRoomOrANewOne) {
    struct Row {
        const char* label;
        bool tabs;
        std::vector<int> tabCounts; // of the open viewers, in registration order
        int front;                  // -1: no picture window in front
        int target;                 // -1: a new viewer
    };
    // In the second row the front window (index 0) and the last (index 3) are both full, so index
    // 2 with 7 tabs is chosen over index 1 with 4: the latest registered wins, not the one with
    // fewest tabs. In the last row there is room, but tabs are off.
    const Row rows[] = {
        {"front window has room", true, {3, 5}, 1, 1},
        {"front window full: the last registered with room", true, {20, 4, 7, 20}, 0, 2},
        {"every window full", true, {20, 20}, 1, -1},
        {"no picture window", true, {}, -1, -1},
        {"tabs off", false, {2}, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        PictureViewerSettings::SetShouldUseTab(r.tabs);
        std::vector<RecordingRef> viewers;
        for (size_t i = 0; i < r.tabCounts.size(); ++i) {
            // The index in the prefix keeps file names apart between viewers and from new.png. A
            // shared name would make Open find a tab already showing the picture and skip the
            // choice under test.
            viewers.push_back(Viewer(r.tabCounts[i], QStringLiteral("v%1_").arg(i)));
            viewers.back()->window->show();
        }
        if (r.front >= 0) ToFront(viewers[size_t(r.front)]);
        // Drops the viewer a previous row may have made, so made[0] below belongs to this row.
        made.clear();

        const KavioFileRef file = PictureFile(QStringLiteral("new.png"));
        const PictureViewerRef got = PVM::Open(file);
        ASSERT_TRUE(got);
        if (r.target < 0) {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(got, made[0]);
            EXPECT_EQ(PVM::CountViewer(), int64_t(r.tabCounts.size()) + 1);
        } else {
            const RecordingRef& target = viewers[size_t(r.target)];
            EXPECT_TRUE(made.empty());
            EXPECT_EQ(got, target);
            EXPECT_EQ(target->Status()->StatusTable()->StackCount(), r.tabCounts[size_t(r.target)] + 1);
            EXPECT_TRUE(target->File()->Equals(*file)) << "the new tab is current";
            EXPECT_EQ(target->shows, 0) << "shown later, through the main thread";
            EXPECT_TRUE(test::WaitUntil([&] { return target->shows == 1; }, 5000));
        }
        EXPECT_TRUE(LockIsFree());
        // Hidden before the registry is cleared, so no window of this row is left in front for the
        // next.
        for (const RecordingRef& v : viewers) v->window->hide();
        PVM::detail::ClearRegistry();
    }
}

TEST_F(PictureViewerMngTest, APictureShownAlreadyBringsItsTabForwardInTheLaterOfTwoViewers) {
    // Both viewers hold a0.png and a1.png. The first is brought to the front, yet the second must
    // win, because it was registered later.
    const RecordingRef first = Viewer(2, QStringLiteral("a"));
    const RecordingRef second = Viewer(3, QStringLiteral("a"));
    ToFront(first);
    // The last tab is current before the call, so the move to index 1 afterwards can be seen.
    ASSERT_EQ(second->Status()->StatusTable()->CrIndex(), 2);

    const PictureViewerRef got = PVM::Open(PictureFile(QStringLiteral("a1.png")));
    EXPECT_EQ(got, second);
    EXPECT_EQ(second->Status()->StatusTable()->CrIndex(), 1);
    EXPECT_EQ(second->Status()->StatusTable()->StackCount(), 3) << "no tab added";
    EXPECT_EQ(second->redraws, 1);
    // The test never showed this window and the recording Show() does not either, so the registry
    // brought it up.
    EXPECT_TRUE(second->window->isVisible());
    EXPECT_EQ(first->redraws, 0);
    EXPECT_EQ(PVM::GetViewerFromFile(FolderItem(dir.filePath(QStringLiteral("a0.png")))), second);
    EXPECT_EQ(PVM::GetViewerFromFile(FolderItem(dir.filePath(QStringLiteral("A0.png")))), nullptr)
        << "paths compare exactly";
}

TEST_F(PictureViewerMngTest, NothingToOpenOrAFailingViewerLeavesTheLockFree) {
    EXPECT_EQ(PVM::Open(nullptr), nullptr);
    EXPECT_TRUE(LockIsFree());

    // The exception must not leave Open: it becomes a null result, and the lock has to be released
    // on that path too.
    PVM::SetViewerMaker([](const KavioFileRef&) -> PictureViewerRef { throw std::runtime_error("no window"); });
    EXPECT_EQ(PVM::Open(PictureFile(QStringLiteral("x.png"))), nullptr);
    EXPECT_TRUE(LockIsFree());

    PVM::SetViewerMaker(nullptr);
    EXPECT_EQ(PVM::Open(PictureFile(QStringLiteral("x.png"))), nullptr) << "no picture viewer at all";
}

TEST_F(PictureViewerMngTest, RegistrationAndIndexLookups) {
    const RecordingRef one = Viewer(1, QStringLiteral("r"));
    // Viewer() has registered it already, so this is the second registration.
    PVM::RegistViewer(one);
    PVM::RegistViewer(nullptr);
    EXPECT_EQ(PVM::CountViewer(), 1) << "registered twice, listed once";
    EXPECT_EQ(PVM::GetViewerAtIndex(0), one);
    EXPECT_EQ(PVM::GetViewerAtIndex(-1), nullptr);
    EXPECT_EQ(PVM::GetViewerAtIndex(1), nullptr);
    EXPECT_EQ(PVM::GetViewerFromWindow(one->window.get()), one);
    EXPECT_EQ(PVM::GetViewerFromStatus(one->Status()->GetStatus()), one);
    // A fresh status that belongs to no tab matches no viewer.
    EXPECT_EQ(PVM::GetViewerFromStatus(std::make_shared<PictureViewerStatus>()), nullptr);
    one->Close(false);
    EXPECT_EQ(PVM::CountViewer(), 0);
    PVM::UnRegistViewer(one.get()); // not registered: nothing
    EXPECT_TRUE(LockIsFree());
}

TEST_F(PictureViewerMngTest, ActivatingAStatusSelectsItsTabOrLogsThatNoViewerHoldsIt) {
    const RecordingRef viewer = Viewer(3, QStringLiteral("s"));
    // Index 1 of three, while index 2 is current, so selecting it is a visible change.
    const ItemStatusRef middle = viewer->Status()->StatusTable()->GetAt(1)->CrStatus();
    EXPECT_TRUE(PVM::ActivateViewerForStatus(middle));
    EXPECT_EQ(viewer->Status()->StatusTable()->CrIndex(), 1);
    EXPECT_EQ(viewer->redraws, 1);
    EXPECT_TRUE(viewer->window->isVisible());

    test::SyslogCapture log;
    auto stray = std::make_shared<PictureViewerStatus>();
    stray->File = PictureFile(QStringLiteral("stray.png"));
    EXPECT_FALSE(PVM::ActivateViewerForStatus(stray));
    EXPECT_EQ(log.CountOf(QStringLiteral("fail for ActivateViewerForStatus: st=stray.png")), 1);
    EXPECT_FALSE(PVM::ActivateViewerForStatus(nullptr));
}

TEST_F(PictureViewerMngTest, RefreshRebuildsEveryViewer) {
    const RecordingRef a = Viewer(1, QStringLiteral("f")), b = Viewer(1, QStringLiteral("g"));
    PVM::AsRegistry()->RefreshAllPictureViewer();
    EXPECT_EQ(a->refreshes, 1);
    EXPECT_EQ(b->refreshes, 1);
}

TEST_F(PictureViewerMngTest, OpenBackgroundOpensTheListInOrderPassesOverNilAndSaysItRanHere) {
    // The null sits between two files to show that the loop goes on past it instead of stopping.
    const QList<KavioFileRef> list = {PictureFile(QStringLiteral("one.png")), nullptr,
                                      PictureFile(QStringLiteral("three.png"))};
    // With tabs on, three.png could join the window just made for one.png, and one viewer would be
    // made instead of two.
    PictureViewerSettings::SetShouldUseTab(false);
    test::SyslogCapture log;

    PVM::OpenBackground(list);
    // Checked without waiting: the files are opened before OpenBackground returns. The log line
    // expected below says that the method is not supported and the work runs on the main thread
    // instead.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->File()->DisplayName(), QStringLiteral("one.png"));
    EXPECT_EQ(made[1]->File()->DisplayName(), QStringLiteral("three.png"));
    EXPECT_EQ(log.CountOf(QStringLiteral("このメソッドはサポートされません。代わりにメインスレッドで実行します。")), 1);
}

TEST_F(PictureViewerMngTest, TheOpenTaskReportsProgressPerFileStopsWhenCancelledAndRefusesAnEmptyList) {
    QList<KavioFileRef> four;
    for (int i = 0; i < 4; ++i) four << PictureFile(QStringLiteral("p%1.png").arg(i));
    PictureViewerSettings::SetShouldUseTab(false);
    auto task = std::make_shared<PVM::TOpenPictureInDefaultViewer>(four);
    std::vector<int> progressAtOpen;
    // Reads the progress at the moment a file is opened, before its viewer exists. These viewers
    // are not registered; the test keeps them in made.
    PVM::SetViewerMaker([&](const KavioFileRef& file) -> PictureViewerRef {
        progressAtOpen.push_back(task->GetProgress());
        auto viewer = std::make_shared<RecordingViewer>(file);
        made.push_back(viewer);
        return viewer;
    });
    task->Run();
    // Progress is the index of the file just opened times 100 over the count, set after that open:
    // with four files it is 0 after the first, then 25, 50 and 75. The second open therefore still
    // sees 0, and the finished task stays at 75.
    EXPECT_EQ(progressAtOpen, (std::vector<int>{0, 0, 25, 50}));
    EXPECT_EQ(task->GetProgress(), 75);
    EXPECT_EQ(task->GetStates(), MC::Finished());

    made.clear();
    auto canceled = std::make_shared<PVM::TOpenPictureInDefaultViewer>(four);
    PVM::SetViewerMaker([&](const KavioFileRef& file) -> PictureViewerRef {
        // The cancel arrives in the middle of the first open. That open still completes, and the
        // task stops before the second file; its state is Finished all the same.
        canceled->ReqCancel();
        made.push_back(std::make_shared<RecordingViewer>(file));
        return made.back();
    });
    canceled->Run();
    EXPECT_EQ(made.size(), 1u) << "nothing after the cancel";
    EXPECT_EQ(canceled->GetStates(), MC::Finished());

    made.clear();
    // An empty list makes the task cancelled from construction. The maker above is still
    // installed, so a stray open would show up in made.
    auto empty = std::make_shared<PVM::TOpenPictureInDefaultViewer>(QList<KavioFileRef>());
    EXPECT_TRUE(empty->IsCanceled());
    empty->Run();
    EXPECT_TRUE(made.empty());
}

} // namespace
} // namespace kavio
