#include "model/KFList.h"

#include "ModelTestUtil.h"
#include "support/MainThreadFsCalls.h"

#include <thread>

using namespace kavio;

namespace {

class KFListTest : public test::ModelFixture {
protected:
    FolderItem Touch(const QString& name) { return test::WriteText(Path(name), "x"); }
};

} // namespace

TEST_F(KFListTest, SkipsNilAndReadsNilOutsideItsRange) {
    KFList empty(nullptr);
    EXPECT_EQ(empty.Count(), 0);
    KFList list;
    list.AddFile(nullptr);
    list.AddFiles({nullptr, KavioFile::New(Touch("a")), nullptr});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetFileAtIndex(-1), nullptr);
    EXPECT_EQ(list.GetFileAtIndex(1), nullptr);
    EXPECT_NE(list.GetFileAtIndex(0), nullptr);
}

TEST_F(KFListTest, AddListAppendsInOrderAndDoublesItselfOnce) {
    const KavioFileRef a = KavioFile::New(Touch("a")), b = KavioFile::New(Touch("b"));
    KFList list;
    list.AddFile(a);
    list.AddFile(b);
    list.AddList(static_cast<const KFList*>(nullptr));
    EXPECT_EQ(list.Count(), 2);
    list.AddList(&list);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetFileAtIndex(2), a);
    EXPECT_EQ(list.GetFileAtIndex(3), b);

    // GetFiles is a new vector holding the same objects.
    std::vector<KavioFileRef> files = list.GetFiles();
    EXPECT_EQ(files[0], a);
    files.clear();
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(KFListTest, ConvertsToAndFromFListSkippingVanishedFiles) {
    const FolderItem one = Touch("1"), two = Touch("2"), three = Touch("3");
    KFList list;
    for (const FolderItem& item : {one, two, three}) list.AddFile(KavioFile::New(item));
    ASSERT_EQ(two.Delete(), 0);
    // A worker asks each file; the main thread takes them as last seen, so a
    // file is left out there once a look has seen it gone.
    FListRef asked;
    std::thread([&] { asked = list.GetFileList(); }).join();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetFiles(), (QList<FolderItem>{one, three}));
    EXPECT_EQ(list.GetFileList()->GetFiles(), (QList<FolderItem>{one, two, three}));
    list.GetFileAtIndex(1)->Update();
    const FListRef items = list.GetFileList();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->GetFiles(), (QList<FolderItem>{one, three}));

    // A vanished item leaves the given FList and gets no KavioFile.
    FList given;
    given.AddFile(one);
    given.AddFile(three);
    ASSERT_EQ(one.Delete(), 0);
    KFList added;
    added.AddFList(&given);
    EXPECT_EQ(given.GetFiles(), (QList<FolderItem>{three}));
    ASSERT_EQ(added.Count(), 1);
    EXPECT_TRUE(added.GetFileAtIndex(0)->Equals(three));
    added.AddFList(nullptr);
    EXPECT_EQ(added.Count(), 1);
}

// A command that starts from a selection (print, export, the renamer) takes
// its files on the main thread without asking their disk.
TEST_F(KFListTest, TheMainThreadTakesTheFilesAsLastSeenAskingNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    KFList list;
    for (const char* name : {"a.jpg", "b.jpg"}) list.AddFile(KavioFile::New(Touch(name)));
    FListRef items;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { items = list.GetFileList(); });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(items->GetFiles(), (QList<FolderItem>{FolderItem(Path("a.jpg")), FolderItem(Path("b.jpg"))}));
}

// A file that stands for its link's target (a pick-up entry, a toolbar
// entry) is taken on the main thread as the target a worker last found.
TEST_F(KFListTest, ALinksTargetIsTakenAsAWorkerLastFoundIt) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const FolderItem first = Touch("a.jpg");
    const FolderItem second = Touch("b.jpg");
    const FolderItem link(Path("entry"));
    ASSERT_EQ(::symlink(first.PathBytes().constData(), link.PathBytes().constData()), 0);
    const KavioFileRef entry = KavioFile::New(link);
    entry->ShouldResolveAlias = true;
    std::thread([&] { entry->Update(); }).join();
    const KFList list(entry);
    const auto taken = [&] {
        FListRef items;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { items = list.GetFileList(); });
        EXPECT_TRUE(calls.empty()) << test::Describe(calls);
        return items->GetFiles();
    };
    EXPECT_EQ(taken(), QList<FolderItem>{first});

    // The link now leads elsewhere: the main thread keeps the target found
    // last until a worker looks again.
    ASSERT_EQ(::unlink(link.PathBytes().constData()), 0);
    ASSERT_EQ(::symlink(second.PathBytes().constData(), link.PathBytes().constData()), 0);
    EXPECT_EQ(taken(), QList<FolderItem>{first});
    std::thread([&] { entry->GetFolderItem(); }).join();
    EXPECT_EQ(taken(), QList<FolderItem>{second});
    ASSERT_EQ(second.Delete(), 0);
    std::thread([&] { entry->Update(); }).join();
    EXPECT_TRUE(taken().isEmpty()) << "a target a worker found gone";

    // Before any worker has looked, the main thread asks nothing: a link
    // stands for itself, an alias file for nothing yet.
    const FolderItem early(Path("early"));
    ASSERT_EQ(::symlink(first.PathBytes().constData(), early.PathBytes().constData()), 0);
    const FolderItem aliasFile(Path("early.alias"));
    ASSERT_TRUE(test::WriteAll(aliasFile.NativePath(), "not read"));
    for (const auto& [item, expected] : {std::pair{early, early}, std::pair{aliasFile, FolderItem()}}) {
        const KavioFileRef unseen = KavioFile::New(item);
        unseen->ShouldResolveAlias = true;
        FolderItem answer;
        EXPECT_TRUE(test::MainThreadFsCalls([&] { answer = unseen->LastKnownFolderItem(); }).empty());
        EXPECT_EQ(answer, expected) << item.NativePath().toStdString();
    }

    // An entry only drawn so far: its icon's look on a worker found the
    // target.
    const FolderItem drawn(Path("drawn"));
    ASSERT_EQ(::symlink(first.PathBytes().constData(), drawn.PathBytes().constData()), 0);
    const KavioFileRef shown = KavioFile::New(drawn);
    shown->ShouldResolveAlias = true;
    shown->Icon(true);
    ASSERT_TRUE(test::WaitUntil([&] { return shown->LastKnownFolderItem() == first; }))
        << "the icon's worker did not find the target";
    EXPECT_EQ(KFList(shown).GetFileList()->GetFiles(), QList<FolderItem>{first});
}
