/*
 * Runs the icon task over lists of files and checks what it leaves behind: progress, state, error
 * code, the custom icons and the one file revealed in the file manager. Most tests call Run on the
 * test's own thread and then deliver the main thread's pending callbacks. The last one uses a real
 * worker, to change a setting between two files. A recording maker draws from the fixture's
 * thumbnails and notes, at each file, the progress and frame border in force.
 */
#include "fileops/icons/TMakeIcon.h"

#include "IconFixture.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "support/SmallDisk.h"
#include "support/SyslogCapture.h"
#include "tasks/TaskMng.h"

#include <future>
#include <mutex>

using namespace kavio;
using namespace kavio::test;

namespace {

// A maker drawing from the fixture's thumbnails, recording the task's
// progress and its own settings at each file.
class RecordingMaker : public IconMaker {
public:
    // `progress` may be empty, in which case no progress is recorded.
    RecordingMaker(IconMaker::ThumbnailSource source, std::function<int()> progress)
        : source_(std::move(source)), progress_(std::move(progress)) {}

    // Takes the place of the call without a source and hands its own source to the base class. The
    // notes are made before drawing, so the progress seen is that of the files already done. The
    // lock ends before the hook runs, because a hook may block for as long as the test wants.
    Picture CreateIconImg(const KavioFileRef& file, int64_t side) override {
        {
            std::lock_guard lock(mutex_);
            made.push_back(file->TrueFolderItem().Name());
            if (progress_) progressSeen.push_back(progress_());
            borders.push_back(FrameBorderPercent.load());
        }
        if (beforeEach) beforeEach(file);
        return IconMaker::CreateIconImg(file, side, source_);
    }

    // Runs on whichever thread runs the task, after the notes for the file are made and before its
    // icon is drawn.
    std::function<void(const KavioFileRef&)> beforeEach;
    std::mutex mutex_;
    QStringList made;
    std::vector<int> progressSeen;
    std::vector<double> borders;

private:
    IconMaker::ThumbnailSource source_;
    std::function<int()> progress_;
};

class TMakeIconTest : public IconFixture {
protected:
    // The maker has to exist before the task it reports on, so it gets the address of the test's
    // task variable and reads it only while drawing. That variable must be filled before the run
    // and outlive it.
    std::shared_ptr<RecordingMaker> Maker(const std::shared_ptr<TMakeIcon>* task = nullptr) {
        std::function<int()> progress;
        if (task) progress = [task] { return (*task)->GetProgress(); };
        return std::make_shared<RecordingMaker>(Source(), progress);
    }
    // Registers a 640 x 480 thumbnail under the name and then creates the file. A file made with
    // File alone has no thumbnail.
    KavioFileRef Picture(const QString& name) {
        pictures[name] = Solid(640, 480, 0xff3366cc);
        return File(name);
    }
    // Runs the task here and delivers what it handed to the main thread.
    void RunHere(TMakeIcon& task) {
        task.Run();
        MainThreadCallbackExecutor::ProcessPending();
    }
};

TEST_F(TMakeIconTest, ProgressPerFileThenFinishedAndTheLastRevealed) {
    std::shared_ptr<TMakeIcon> task;
    auto maker = Maker(&task);
    const std::vector<KavioFileRef> files = {Picture(QStringLiteral("a.jpg")), Picture(QStringLiteral("b.jpg")),
                                             Picture(QStringLiteral("c.jpg")), Picture(QStringLiteral("d.jpg"))};
    // Only now does the variable the maker points to hold a task.
    task = std::make_shared<TMakeIcon>(files, maker);
    EXPECT_EQ(task->TaskName(), MC::Act_CreateIcon());
    EXPECT_EQ(task->GetStates(), MC::Waiting_r());
    RunHere(*task);
    // Read before each of four files: 0/4, 1/4, 2/4 and 3/4 of 100. The 100 appears only once the
    // last file is done.
    EXPECT_EQ(maker->progressSeen, (std::vector<int>{0, 25, 50, 75}));
    EXPECT_EQ(task->GetProgress(), 100);
    EXPECT_EQ(task->GetStates(), MC::Finished());
    EXPECT_EQ(task->ErrorCode(), 0);
    for (const KavioFileRef& f : files) EXPECT_TRUE(HasCustomIcon(f));
    // A single call for the whole run, with the last file of the list, not one call per file.
    EXPECT_EQ(fm->calls, QStringList{QStringLiteral("ShowItems ") + files.back()->TrueFolderItem().URLPath()});
}

TEST_F(TMakeIconTest, EmptyListMakesNothingAndFinishes) {
    auto maker = Maker();
    // An empty list is a valid order and ends normally; only a task that was never given a list
    // ends with an error.
    TMakeIcon task({}, maker);
    RunHere(task);
    EXPECT_TRUE(maker->made.isEmpty());
    EXPECT_TRUE(fm->calls.isEmpty());
    EXPECT_EQ(task.GetStates(), MC::Finished());
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(meta->Count(), 0u);
}

TEST_F(TMakeIconTest, GoneFilesArePassedOverSilentlyAndNothingRevealed) {
    auto maker = Maker();
    const KavioFileRef a = Picture(QStringLiteral("a.jpg")), b = Picture(QStringLiteral("b.jpg"));
    ASSERT_EQ(a->TrueFolderItem().Delete(), 0);
    ASSERT_EQ(b->TrueFolderItem().Delete(), 0);
    SyslogCapture log;
    // The null entry is passed over like the deleted files around it, and progress still reaches
    // 100.
    TMakeIcon task({a, nullptr, b}, maker);
    RunHere(task);
    EXPECT_TRUE(maker->made.isEmpty());
    EXPECT_TRUE(fm->calls.isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
    EXPECT_EQ(task.GetProgress(), 100);
}

// The last file was deleted; the one before it has no thumbnail: it gets no
// icon and no log line, and it is the one revealed.
TEST_F(TMakeIconTest, TheLastExistingFileIsRevealedWithOrWithoutIcon) {
    auto maker = Maker();
    const KavioFileRef pic = Picture(QStringLiteral("a.jpg"));
    const KavioFileRef text = File(QStringLiteral("notes.txt"));
    const KavioFileRef gone = Picture(QStringLiteral("z.jpg"));
    ASSERT_EQ(gone->TrueFolderItem().Delete(), 0);
    SyslogCapture log;
    // z.jpg stands last but is gone, so notes.txt becomes the last existing file.
    TMakeIcon task({pic, text, gone}, maker);
    RunHere(task);
    // The maker is asked for notes.txt and answers null, whereas z.jpg never gets as far as the
    // maker.
    EXPECT_EQ(maker->made, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(HasCustomIcon(pic));
    EXPECT_FALSE(HasCustomIcon(text));
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
    EXPECT_EQ(fm->calls, QStringList{QStringLiteral("ShowItems ") + text->TrueFolderItem().URLPath()});
}

// A file that has a custom icon is given a new one while the disk that
// keeps the icons is full: the icon it had stays whole (not an empty file),
// no temporary is left, and the user is told why, once, naming the file;
// a file whose icon could be written is not named.
TEST_F(TMakeIconTest, AFullDiskKeepsTheIconThereWasAndIsTold) {
    SmallDisk disk(512);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // Has to come before the first icon is made, so that the icon file lands on the small disk;
    // the IsInside check below confirms it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.Path())); // restored by the fixture's home
    const KavioFileRef pic = Picture(QStringLiteral("p.jpg"));
    // With room on the disk, this run makes the icon that the second run must not damage.
    RunHere(*std::make_shared<TMakeIcon>(std::vector<KavioFileRef>{pic}, Maker()));
    const FolderItem iconFile = CocoaLibMod::NSWorkSpace::CustomIconFileFor(pic->TrueFolderItem());
    ASSERT_TRUE(iconFile.IsInside(FolderItem(disk.Path())));
    const QByteArray before = ReadAll(iconFile.NativePath());
    // Makes sure the bytes kept for comparison are a readable picture, since an empty file staying
    // empty would prove nothing.
    ASSERT_FALSE(QImage::fromData(before).isNull());

    disk.FillUp();
    // The other colour gives the new icon different bytes, so unchanged bytes at the end mean that
    // the old icon was kept, not rewritten alike.
    pictures[QStringLiteral("p.jpg")] = Solid(640, 480, 0xffcc3333); // a new picture: a new icon
    auto prompter = std::make_shared<ScriptedPrompter>();
    prompter->AnswerMessage(MessageButton::Action);
    ModMessage::ScopedPrompter scoped(prompter);
    RunHere(*std::make_shared<TMakeIcon>(std::vector<KavioFileRef>{pic}, Maker()));

    // Byte for byte the icon of the first run: the failed write did not touch or shorten it.
    EXPECT_EQ(ReadAll(iconFile.NativePath()), before);
    EXPECT_EQ(iconFile.Parent().Count(), 1) << "a temporary was left beside the icon";
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const QString told = prompter->Messages()[0].message + QLatin1Char('\n') + prompter->Messages()[0].explanation;
    EXPECT_TRUE(told.contains(QStringLiteral("p.jpg"))) << told.toStdString();
    // The name filled into the message is that of the folder keeping the icons, not of the folder
    // holding p.jpg.
    const QString full = MC::FillMsg(MC::Msg_FileAction_VolumeFull(), iconFile.Parent().DisplayName());
    EXPECT_TRUE(told.contains(full)) << told.toStdString();
}

TEST_F(TMakeIconTest, NoListEndsWithCode4) {
    // Built without arguments, the task has a maker but no list, which is the case that ends with
    // ErrorNoList.
    TMakeIcon task;
    ASSERT_TRUE(task.ParamMaker());
    SyslogCapture log;
    RunHere(task);
    EXPECT_EQ(task.ErrorCode(), TMakeIcon::ErrorNoList);
    EXPECT_TRUE(task.HasError());
    EXPECT_TRUE(fm->calls.isEmpty());
    EXPECT_EQ(meta->Count(), 0u);
}

TEST_F(TMakeIconTest, NoMakerGivenMeansANewDefaultOne) {
    TMakeIcon task({}, nullptr);
    ASSERT_TRUE(task.ParamMaker());
    // The task gets a maker of its own, so changing its settings leaves the shared one as it is.
    EXPECT_NE(task.ParamMaker(), IconMaker::DefaultMaker());
    EXPECT_EQ(task.ParamMaker()->FrameBorderPercent.load(), 2.5);
}

// On a worker: the window's changes made while the task runs reach the
// files it has not handled yet.
TEST_F(TMakeIconTest, SettingsChangedMidRunReachTheLaterFiles) {
    auto maker = Maker();
    // Two signals in opposite directions: `atFirst` tells the test that the worker is at the first
    // file, and `changed` lets the worker go on.
    std::promise<void> atFirst, changed;
    std::shared_future<void> changedF = changed.get_future().share();
    bool first = true;
    maker->beforeEach = [&](const KavioFileRef&) {
        // Only the first file waits. A second set_value on the same promise would throw.
        if (!std::exchange(first, false)) return;
        atFirst.set_value();
        changedF.wait();
    };
    auto task = std::make_shared<TMakeIcon>(
        std::vector<KavioFileRef>{Picture(QStringLiteral("a.jpg")), Picture(QStringLiteral("b.jpg")),
                                  Picture(QStringLiteral("c.jpg"))},
        maker);
    auto manager = TaskMng::Create(1, 5);
    manager->AddTask(task);
    atFirst.get_future().wait();
    // The worker has already noted 2.5 for the first file and is standing in the hook, so the new
    // value can only show from the second file on.
    maker->FrameBorderPercent = 4.0; // the window, on the main thread
    changed.set_value();
    // The hook refers to locals of this test, so the task must be done with them before the test
    // returns.
    ASSERT_TRUE(WaitUntil([&] { return task->IsFinished(); }));
    MainThreadCallbackExecutor::ProcessPending();
    EXPECT_EQ(fm->calls.size(), 1);
    std::lock_guard lock(maker->mutex_);
    EXPECT_EQ(maker->borders, (std::vector<double>{2.5, 4.0, 4.0}));
}

} // namespace
