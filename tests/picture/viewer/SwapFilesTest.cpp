// The undo steps' swap files lie in a private folder of the program's own:
// the main thread's file-system guard takes them (and the folder's making)
// for the program's, not for a user's, when a step is written, read back and
// deleted there.
#include "picture/edit/CPicture.h"

#include "support/MainThreadFsCalls.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

namespace kavio {
namespace {

TEST(SwapFilesTest, AStepsSwapFileIsTheProgramsOwnToTheGuard) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    FolderItem swap;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        CPicture step(test::SolidPicture(9, 7, Qt::red), FolderItem()); // changed: released to its swap file
        step.ReleaseNow();
        swap = step.TempFile();
        ASSERT_TRUE(step.Picture(true));
    });
    ASSERT_FALSE(swap.IsNull());
    EXPECT_FALSE(swap.Exists()) << "deleted with the step";
    // What may be left: Qt's look at the system's temporary folder itself
    // when the private folder is made, once a run.
    const std::string temporary = QDir::tempPath().toStdString();
    for (const test::FsCall& call : calls) EXPECT_EQ(call.path, temporary) << test::Describe({call});
}

} // namespace
} // namespace kavio
