/*
 * Checks script functions that take their arguments as one list of strings: showing items in the
 * file manager, and reading or writing an item's comment. The first test compares the calls logged
 * by a fake; the second uses real files in a temporary folder.
 */
#include "platform/files/BundleScripts.h"
#include "platform/files/NSWorkSpace.h"
#include "runtime/FolderItem.h"
#include "support/FakeFileManager.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace kavio {
namespace {

using CocoaLibMod::NSWorkSpace;

TEST(BundleScripts, ShowingThreeItemsAsksTheFileManagerThreeTimes) {
    auto fm = std::make_shared<test::FakeFileManager>();
    NSWorkSpace::sharedWorkspace().SetFileManagerBridge(fm);
    QTemporaryDir tmp;
    // Names a shell would take apart stay one plain path each.
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b c.png"), QStringLiteral("$(x);'d'.gif")};
    QStringList expected;
    for (const QString& name : names) {
        const FolderItem item = FolderItem(tmp.path()).Child(name);
        test::WriteAll(item.NativePath(), "x");
        ScrShowinFinder({item.NativePath(), tmp.path()});
        expected << QStringLiteral("ShowItems ") + item.URLPath();
    }
    // Nothing selected: the folder itself.
    ScrShowinFinder({QString(), tmp.path()});
    expected << QStringLiteral("ShowFolders ") + FolderItem(tmp.path()).URLPath();
    // Comparing whole lists checks count, order and text together: three ShowItems entries, then
    // one ShowFolders.
    EXPECT_EQ(fm->calls, expected);
    // The shared workspace outlives this test, so the fake must not stay in it. A failed EXPECT_EQ
    // does not return, so this still runs.
    NSWorkSpace::sharedWorkspace().SetFileManagerBridge(nullptr);
}

TEST(BundleScripts, CommentRoundTripAndMissingItems) {
    QTemporaryDir tmp;
    const FolderItem item = FolderItem(tmp.path()).Child(QStringLiteral("photo 'one'.jpg"));
    test::WriteAll(item.NativePath(), "x");
    const FolderItem missing = FolderItem(tmp.path()).Child(QStringLiteral("gone.jpg"));
    EXPECT_EQ(ScrGetFinderComment({missing.NativePath()}), QString());
    // Failure comes back as the text "false", and the attempt must not create the file.
    EXPECT_EQ(ScrSetFinderComment({missing.NativePath(), QStringLiteral("x")}), QStringLiteral("false"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(ScrGetFinderComment({}), QString());
    if (setxattr(item.PathBytes().constData(), "user.kavio.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here";
    // The probe attribute is already set here, so this also shows that it is not taken for a
    // comment.
    EXPECT_EQ(ScrGetFinderComment({item.NativePath()}), QString());
    EXPECT_EQ(ScrSetFinderComment({item.NativePath(), QStringLiteral("浜辺 \"noon\"")}), QStringLiteral("true"));
    EXPECT_EQ(ScrGetFinderComment({item.NativePath()}), QStringLiteral("浜辺 \"noon\""));
}

} // namespace
} // namespace kavio
