// The Recent Folders menu from a fake folder history: at most 15 items,
// missing folders (asked off the main thread), top folders and the program's
// own folders left out.
#include "MenuFakes.h"

#include "support/MainThreadFsCalls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

namespace kavio {
namespace {

using namespace viewer_test;
namespace RecentMenuTestKVM = KavioViewersMng;

class RecentMenuTest : public MenusFixture {
protected:
    // n history entries "F0" (newest) .. "Fn-1"; the listed ones exist.
    void History(int n, const std::function<bool(int)>& exists = nullptr) {
        history->paths.clear();
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("F%1").arg(i);
            history->paths << Home() + QLatin1Char('/') + name;
            if (!exists || exists(i)) MakeFolder(name);
        }
    }
    BarMenus bar;
};

TEST_F(RecentMenuTest, HowManyItemsAreListed) {
    struct Case {
        const char* label;
        int entries;
        std::function<bool(int)> exists;
        QStringList expected;
    };
    QStringList first15;
    for (int i = 0; i < 15; ++i) first15 << QStringLiteral("F%1").arg(i);
    const Case cases[] = {
        {"40 folders: the newest 15", 40, nullptr, first15},
        {"5 folders, 2 of them gone", 5, [](int i) { return i != 1 && i != 3; }, {"F0", "F2", "F4"}},
        {"20 folders, the newest 15 gone", 20, [](int i) { return i >= 15; }, {}},
    };
    for (const Case& c : cases) {
        QDir(Home()).removeRecursively();
        History(c.entries, c.exists);
        RecentMenuTestKVM::CreateRecentMenu(&bar.recent);
        EXPECT_EQ(Settled(bar.recent, c.expected), c.expected) << c.label;
    }
    EXPECT_EQ(RecentMenuTestKVM::MaxRecentMenuCount(), 15);
}

TEST_F(RecentMenuTest, TheMainThreadAsksNoRecentFolderWhetherItIsThere) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // The enabling pass builds the menu at every selection change: a folder
    // of the history on a disk that hangs must not hold the windows.
    History(4, [](int i) { return i != 2; });
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { RecentMenuTestKVM::CreateRecentMenu(&bar.recent); });
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(Texts(bar.recent), QStringList({"F0", "F1", "F2", "F3"})) << "not asked yet: shown";
    EXPECT_EQ(Settled(bar.recent, {"F0", "F1", "F3"}), QStringList({"F0", "F1", "F3"})) << "the gone one left out";
    // The next build shows what the worker found at once.
    const std::vector<test::FsCall> again =
        test::MainThreadFsCalls([&] { RecentMenuTestKVM::CreateRecentMenu(&bar.recent); });
    EXPECT_EQ(Texts(bar.recent), QStringList({"F0", "F1", "F3"}));
    for (const test::FsCall& call : again)
        EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
}

TEST_F(RecentMenuTest, TopFoldersAndTheProgramsOwnFoldersAreLeftOut) {
    QTemporaryDir own(QCoreApplication::applicationDirPath() + QStringLiteral("/recent-XXXXXX"));
    ASSERT_TRUE(own.isValid());
    MakeFolder("Kept");
    history->paths = {own.path(), QStringLiteral("/"), Home() + "/Kept", QString()};
    RecentMenuTestKVM::CreateRecentMenu(); // found by name
    EXPECT_EQ(Texts(bar.recent), QStringList({"Kept"}));
    auto* item = qobject_cast<FileMenuItem*>(bar.recent.actions().value(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Tag(), FolderItem(Home() + "/Kept"));

    RecentMenuTestKVM::SetMaxRecentMenuCount(1);
    history->paths = {Home() + "/Kept", Home() + "/Kept"};
    RecentMenuTestKVM::CreateRecentMenu(&bar.recent);
    EXPECT_EQ(Texts(bar.recent), QStringList({"Kept"})) << "the set count holds";
}

} // namespace
} // namespace kavio
