// A folder the user may not list tells why it lists nothing, on its first
// listing and on a reload; a folder renamed since its listing is listed again
// under its new path. The listings that meet permissions run as an
// unprivileged user (as root every folder lists).
#include "FolderFixture.h"
#include "model/TReloadKavioFolder.h"
#include "support/AsUser.h"

#include <QtCore/QDir>

#include <cerrno>
#include <sys/stat.h>

namespace kavio {
namespace {

using test::AsUser;
using test::FolderFixture;

class FolderListingErrorTest : public FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        // The test user must reach the folders inside.
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    }
    // A folder holding two pictures, then given `mode`.
    FolderItem FolderOfMode(const QString& name, mode_t mode) {
        Files({name + "/a.jpg", name + "/b.jpg"});
        EXPECT_EQ(::chmod(At(name).PathBytes().constData(), mode), 0);
        return At(name);
    }
    void TearDown() override {
        // Removable again.
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            ::chmod(At(name).PathBytes().constData(), 0755);
        FolderFixture::TearDown();
    }
};

struct ModeCase {
    const char* label;
    const char* name;
    mode_t mode;
    int error; // what the folder tells
    int count;
};

const ModeCase kModes[] = {
    {"search but no read (311)", "m311", 0311, EACCES, 0},
    {"no permission at all (000)", "m000", 0000, EACCES, 0},
    {"readable (755)", "m755", 0755, 0, 2},
};

TEST_F(FolderListingErrorTest, AFolderTheUserMayNotListTellsWhyItListsNothing) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.label);
        const FolderItem item = FolderOfMode(QString::fromLatin1(c.name), c.mode);
        const auto folder = Folder(item);
        int count = -1;
        AsUser user;
        if (!user.Run([&] { count = folder->Count(); })) GTEST_SKIP() << user.Why().toStdString();
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(folder->ListingError(), c.error);
    }
}

TEST_F(FolderListingErrorTest, AReloadOfAFolderThatBecameUnlistableTellsWhyAndOneThatListsAgainForgetsIt) {
    const FolderItem item = FolderOfMode("pics", 0755);
    const auto folder = Folder(item);
    ASSERT_EQ(folder->Count(), 2);
    ASSERT_EQ(folder->ListingError(), 0);
    // The reload as the worker runs it, but as the user, then handed over
    // on the main thread.
    const auto reloadAsUser = [&] {
        auto task = std::make_shared<TReloadKavioFolder>(folder, folder->Loader());
        test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
        AsUser user;
        bool ran = user.Run([&] { task->Run(); });
        if (ran) {
            EXPECT_TRUE(test::WaitUntil([&] { return changed.Count() > 0; }, 10000));
        }
        return ran;
    };
    ASSERT_EQ(::chmod(item.PathBytes().constData(), 0311), 0);
    if (!reloadAsUser()) GTEST_SKIP() << "this machine does not let the test run as another user";
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->ListingError(), EACCES);

    ASSERT_EQ(::chmod(item.PathBytes().constData(), 0755), 0);
    ASSERT_TRUE(reloadAsUser());
    EXPECT_EQ(folder->Count(), 2);
    EXPECT_EQ(folder->ListingError(), 0);
}

TEST_F(FolderListingErrorTest, AFolderRenamedSinceItsListingIsListedAgainUnderItsNewPath) {
    Files({"vanish/a.jpg", "vanish/b.jpg"});
    const auto folder = Folder(At("vanish"));
    ASSERT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "b.jpg"}));
    ASSERT_TRUE(QDir(dir_.path()).rename("vanish", "renamed"));

    test::EventCounter changed(*folder, KavioFolder::kContentsChanged);
    EXPECT_TRUE(folder->Update());
    ASSERT_TRUE(test::WaitUntil([&] { return changed.Count() > 0; }, 10000));
    EXPECT_EQ(folder->GetFolderItem(), At("renamed"));
    ASSERT_EQ(folder->Count(), 2);
    for (int n = 1; n <= 2; ++n) {
        const KavioFileRef item = folder->GetContentsAtNum(n);
        EXPECT_TRUE(item->Exists()) << n;
        EXPECT_EQ(item->GetFolderItem().Parent(), At("renamed")) << n;
    }
    EXPECT_EQ(ItemNames(*folder), (QStringList{"a.jpg", "b.jpg"}));
    // Once listed there, it is not listed again for the same move.
    EXPECT_FALSE(folder->Update());
}

} // namespace
} // namespace kavio
