// Loading the previews of a range of a folder's items: the range, PDF files,
// stopping and going on, cancelling, a vanished folder, and the task's name.
#include "LoadPreviewFixture.h"

#include "messages/MC.h"
#include "support/DevLogCapture.h"

namespace kavio {
namespace {

using test::LoadPreviewFixture;

// Runs TLoadPreview tasks over small folders and checks which items got a preview and how each run
// ended. Every test hands a folder, or none, to a task, runs it through RunOnWorker and then
// compares the Loaded and Marked lists. Marked reports only what was marked since it was last
// asked, so asking after each run separates one run's work from the next. State, StartIndex and
// Param_Folder together tell the endings apart: a finished or cancelled run drops its folder,
// while a stopped one, or one that ran out of items, keeps it along with its place.
class LoadPreviewTest : public LoadPreviewFixture {};

TEST_F(LoadPreviewTest, TheNameShowsTheRangeUntilTheFirstRun) {
    NumberedPictures(2);
    TLoadPreview task(Folder(), MivoRange(1, 20));
    EXPECT_EQ(task.TaskName(), MC::Act_LoadPreview() + QStringLiteral(":[Range start=1 ,end=20"));
    EXPECT_EQ(task.GetStates(), MC::Waiting_r());
    EXPECT_FALSE(task.Visible());
    EXPECT_EQ(task.TaskPriority(), -1);
    EXPECT_EQ(task.StartIndex(), 1);
    RunOnWorker(task);
    EXPECT_EQ(task.TaskName(), MC::Act_LoadPreview());

    TLoadPreview whole(Folder());
    // Two pictures give (1, 2): items are numbered from 1 and the end of a range is included.
    EXPECT_EQ(whole.ParamRange(), MivoRange(1, 2)) << "without a range: the whole folder";
}

TEST_F(LoadPreviewTest, TheRangeAndNothingBeyond) {
    NumberedPictures(5);
    const KavioFolderRef folder = Folder();
    TLoadPreview task(folder, MivoRange(1, 3));
    RunOnWorker(task);
    EXPECT_EQ(Loaded(*folder), QList<int>({1, 2, 3}));
    EXPECT_EQ(Marked(*folder), QList<int>({1, 2, 3}));
    EXPECT_EQ(task.GetStates(), MC::Finished());
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(task.Param_Folder(), nullptr) << "dropped at the end";
    RunOnWorker(task);
    // The earlier Marked call used up 1, 2 and 3, so an empty list means the second run marked
    // nothing, not that marks were taken back.
    EXPECT_EQ(Marked(*folder), QList<int>()) << "a further run returns at once";
}

TEST_F(LoadPreviewTest, PDFFilesFollowTheSetting) {
    Pictures({"b.jpg"});
    ASSERT_TRUE(test::WriteAll(dir_.filePath("a.pdf"), "%PDF-1.4 not really"));
    FolderViewerMng::SetShouldLoadPDF(false);
    const KavioFolderRef folder = Folder();
    // The numbers below rest on this order: the PDF is item 1 and the picture item 2.
    ASSERT_EQ(folder->GetContentsAtNum(1)->DisplayName(), QStringLiteral("a.pdf"));
    TLoadPreview off(folder, std::nullopt);
    RunOnWorker(off);
    EXPECT_EQ(Loaded(*folder), QList<int>({2}));
    EXPECT_EQ(Marked(*folder), QList<int>({2})) << "the PDF's cell is not marked; the run goes on";

    FolderViewerMng::SetShouldLoadPDF(true);
    // The range covers the PDF alone, so the picture marked by the first task cannot turn up in
    // the list again.
    TLoadPreview on(folder, MivoRange(1, 1));
    RunOnWorker(on);
    EXPECT_EQ(Marked(*folder), QList<int>({1})) << "a picture came back for it (its icon at least)";
}

// A cell that asks the task to stop when the nth cell is marked.
class StoppingCell : public KavioFileViewBase {
public:
    StoppingCell(std::function<void()> onUpdate) : onUpdate_(std::move(onUpdate)) {}
    void Update() override {
        // The base goes first, so the cell has had its update by the time the callback may ask for
        // the stop.
        KavioFileViewBase::Update();
        onUpdate_();
    }

private:
    std::function<void()> onUpdate_;
};

TEST_F(LoadPreviewTest, AStopKeepsTheFolderAndTheNextRunGoesOn) {
    NumberedPictures(6);
    const KavioFolderRef folder = Folder();
    // Shared, because the factory and each cell it makes hold a copy of the pointer to call
    // ReqStop on.
    auto task = std::make_shared<TLoadPreview>(folder, MivoRange(1, 6));
    std::atomic<int> updates{0};
    KavioFileViewBase::SetFactory([&updates, task] {
        return std::make_shared<StoppingCell>([&updates, task] {
            // Equality asks for the stop just once. The fourth update stops the run before item 5;
            // the second run counts on to 5 and 6, which a test for "at least 4" would stop again.
            if (++updates == 4) {
                EXPECT_TRUE(task->ReqStop());
            }
        });
    });
    test::DevLogCapture log;
    RunOnWorker(*task);
    EXPECT_EQ(task->StartIndex(), 5) << "stopped before item 5";
    EXPECT_EQ(task->GetStates(), MC::Running_r());
    EXPECT_EQ(task->Param_Folder(), folder);
    EXPECT_FALSE(task->IsStopping());
    EXPECT_EQ(Marked(*folder), QList<int>({1, 2, 3, 4}));
    EXPECT_TRUE(log.WaitFor(QStringLiteral("TLoadPreview|処理の一時停止を受理しました")));

    RunOnWorker(*task);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("TLoadPreview|中断された処理を再開します")));
    EXPECT_EQ(Marked(*folder), QList<int>({5, 6})) << "it goes on from the item it reached";
    EXPECT_EQ(task->GetStates(), MC::Finished());
    EXPECT_EQ(task->Param_Folder(), nullptr);
}

TEST_F(LoadPreviewTest, ACancelledRunFinishesWithoutFolder) {
    NumberedPictures(3);
    const KavioFolderRef folder = Folder();
    TLoadPreview task(folder, MivoRange(1, 3));
    // The request comes before the run. Unlike a stop, it leaves nothing to go on with: the state
    // is finished and the folder is dropped, though no item was reached.
    task.ReqCancel();
    RunOnWorker(task);
    EXPECT_EQ(task.GetStates(), MC::Finished());
    EXPECT_EQ(task.Param_Folder(), nullptr);
    EXPECT_EQ(Marked(*folder), QList<int>());
}

TEST_F(LoadPreviewTest, AFolderDeletedBeforeTheRunIsDropped) {
    NumberedPictures(3);
    const KavioFolderRef folder = Folder();
    // Makes sure three items are listed before the directory goes, so the loop over the snapshot
    // below has items to check.
    ASSERT_EQ(folder->Count(), 3);
    TLoadPreview task(folder, MivoRange(1, 3));
    ASSERT_TRUE(QDir(dir_.path()).removeRecursively());
    RunOnWorker(task);
    EXPECT_EQ(task.Param_Folder(), nullptr);
    EXPECT_EQ(task.GetStates(), MC::Waiting_r()) << "no item touched, the run never began";
    for (const KavioFileRef& item : *folder->Snapshot()) EXPECT_FALSE(item->IsPreviewLoaded());

    TLoadPreview none(nullptr, MivoRange(1, 3));
    RunOnWorker(none);
    EXPECT_EQ(none.GetStates(), MC::Waiting_r());
}

TEST_F(LoadPreviewTest, ARangePastTheLastItemEndsKeepingItsPlace) {
    NumberedPictures(2);
    const KavioFolderRef folder = Folder();
    // The range asks for five items and the folder has two. The run marks 1 and 2, finds no item 3
    // and returns with StartIndex at 3, still in the running state.
    TLoadPreview task(folder, MivoRange(1, 5));
    RunOnWorker(task);
    EXPECT_EQ(Marked(*folder), QList<int>({1, 2}));
    EXPECT_EQ(task.StartIndex(), 3);
    EXPECT_EQ(task.Param_Folder(), folder) << "an item that is not there ends the run as it stands";
    EXPECT_EQ(task.GetStates(), MC::Running_r());
}

} // namespace
} // namespace kavio
