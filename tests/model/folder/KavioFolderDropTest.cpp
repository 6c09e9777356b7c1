#include "FolderFixture.h"
#include "model/CopyMoveService.h"
#include "support/FakeCopyMove.h"
#include "support/MainThreadFsCalls.h"

#include <thread>

#include <unistd.h>

namespace kavio {
namespace {

using FakeExecutor = test::FakeCopyMove;

class FolderDropTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        CopyMoveServices::SetService(executor_);
        CopyMoveServices::SetCopyModifierProbe([this] { return ctrl_; });
        Files({"target/x.jpg", "source/a.jpg", "source/b.jpg"});
    }
    void TearDown() override {
        CopyMoveServices::SetService(nullptr);
        CopyMoveServices::SetCopyModifierProbe(nullptr);
        FolderFixture::TearDown();
    }
    std::shared_ptr<FakeExecutor> executor_ = std::make_shared<FakeExecutor>();
    bool ctrl_ = false;
};

TEST_F(FolderDropTest, DropsMapToCopyMoveOrRename) {
    const QList<FolderItem> fromSource = {At("source/a.jpg"), At("source/b.jpg")};
    const QList<FolderItem> fromTarget = {At("target/x.jpg")};
    struct Case {
        const char* what;
        bool ctrl;
        QList<FolderItem> items;
        bool copy, rename;
    } cases[] = {
        {"a plain drag moves", false, fromSource, false, false},
        {"Ctrl copies", true, fromSource, true, false},
        {"Ctrl within the items' own folder copies under free names", true, fromTarget, true, true},
        {"a plain drag within the own folder is a move", false, fromTarget, false, false},
    };
    auto folder = Folder(At("target"));
    for (const Case& c : cases) {
        executor_->calls.clear();
        ctrl_ = c.ctrl;
        EXPECT_EQ(folder->MoveFInto(c.items), 0) << c.what;
        ASSERT_EQ(executor_->calls.size(), 1u) << c.what;
        const FakeExecutor::Call& call = executor_->calls[0];
        EXPECT_EQ(call.sources, c.items) << c.what;
        EXPECT_EQ(call.destination, At("target")) << c.what;
        EXPECT_EQ(call.copy, c.copy) << c.what;
        EXPECT_EQ(call.rename, c.rename) << c.what;
        EXPECT_TRUE(call.showError) << c.what;
    }
    // The folder's list is left to the change detection.
    EXPECT_EQ(folder->Count(), 1);
}

// The folder and the items' folder are compared as last seen, by their
// paths, asking neither disk on the main thread (a drop on a window whose
// disk hangs must not hold the program); the copy's own worker looks at the
// rest. Names that differ in case are other folders, and so is a path
// through a link: a Ctrl-drop from there is a plain copy, which the worker
// refuses as a copy onto itself, leaving the file as it is.
TEST_F(FolderDropTest, TheSameFolderIsComparedByItsPathAsLastSeenAskingNoDisk) {
    Files({"Target/y.jpg"});
    ASSERT_EQ(symlink(At("target").PathBytes().constData(), At("linked").PathBytes().constData()), 0);
    auto folder = Folder(At("target"));
    ctrl_ = true;
    struct Case {
        FolderItem item;
        bool rename;
    } cases[] = {{At("target/x.jpg"), true}, {At("Target/y.jpg"), false}, {At("linked/x.jpg"), false}};
    for (const Case& c : cases) {
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { folder->MoveFInto({c.item}); });
        EXPECT_TRUE(calls.empty()) << c.item.PathBytes().constData() << "\n" << test::Describe(calls);
        ASSERT_FALSE(executor_->calls.empty());
        EXPECT_EQ(executor_->calls.back().rename, c.rename) << c.item.PathBytes().constData();
        EXPECT_EQ(executor_->calls.back().destination, At("target"));
    }
}

TEST_F(FolderDropTest, TheExecutorsCodeComesBackAndItsErrorsStopAtTheFolder) {
    auto folder = Folder(At("target"));
    executor_->answer = 6;
    EXPECT_EQ(folder->MoveFInto({At("source/a.jpg")}), 6);

    executor_->raise = true;
    test::SyslogCapture log;
    EXPECT_EQ(folder->MoveFInto({At("source/a.jpg")}), 1000);
    EXPECT_TRUE(log.Contains(QStringLiteral("disk on fire")));

    CopyMoveServices::SetService(nullptr);
    EXPECT_EQ(folder->MoveFInto({At("source/a.jpg")}), 1000);
    EXPECT_EQ(folder->MoveFInto({}), 0);
}

// On a worker the folders are looked at: the same folder by a link counts,
// and an item gone is no child. The main thread compares the items as last
// seen, by exact path, and asks neither disk: a link's path is no child
// there, and an item gone is one until a look has seen it gone.
TEST_F(FolderDropTest, IsChildComparesExactPathsAndOnlyWorkersLookFurther) {
    Files({"target/sub/deep.jpg", "Target/x.jpg", "other/x.jpg", "target/gone.jpg", "target/seen-gone.jpg"});
    ASSERT_EQ(symlink(At("target").PathBytes().constData(), At("alias").PathBytes().constData()), 0);
    auto folder = Folder(At("target"));
    auto gone = KavioFile::New(At("target/gone.jpg"));
    auto seenGone = KavioFile::New(At("target/seen-gone.jpg"));
    ASSERT_EQ(At("target/gone.jpg").Delete(), 0);
    ASSERT_EQ(At("target/seen-gone.jpg").Delete(), 0);
    ASSERT_TRUE(seenGone->Update());
    struct Case {
        const char* what;
        KavioFileRef file;
        bool onWorker, onMain;
    } cases[] = {
        {"a file", KavioFile::New(At("target/x.jpg")), true, true},
        {"a folder", KavioFile::New(At("target/sub")), true, true},
        {"by a link", KavioFile::New(At("alias/x.jpg")), true, false},
        {"a grandchild", KavioFile::New(At("target/sub/deep.jpg")), false, false},
        {"another case", KavioFile::New(At("Target/x.jpg")), false, false},
        {"another folder", KavioFile::New(At("other/x.jpg")), false, false},
        {"nil", KavioFile::New(), false, false},
        {"gone, no look since", gone, false, true},
        {"gone and seen gone", seenGone, false, false},
    };
    for (const Case& c : cases) {
        bool onWorker = !c.onWorker;
        std::thread([&] { onWorker = folder->IsChild(*c.file); }).join();
        EXPECT_EQ(onWorker, c.onWorker) << c.what;
        bool onMain = !c.onMain;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { onMain = folder->IsChild(*c.file); });
        EXPECT_EQ(onMain, c.onMain) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what << "\n" << test::Describe(calls);
    }
}

} // namespace
} // namespace kavio
