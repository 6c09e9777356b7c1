/*
 * Runs folder loaders over real temporary trees and checks what they list and in which order: the
 * plain listing with its filters, the recursive walk with its links and its limit, and the desktop
 * and computer loaders that bring in volumes. A LoaderTest case builds its tree with Files and
 * Link, sets flags on a loader, then compares the result of Load with the expected items. The
 * facts in a Listing are compared with each item's own Stat. Volume tests replace the mount table
 * through VolumeMng for the length of one test, so the machine's own mounts play no part.
 */
#include "FolderTestUtil.h"
#include "model/KavioFolderLoader.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "support/FileTreeSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace kavio {
namespace {

class LoaderTest : public ::testing::Test {
protected:
    FolderItem Root() const { return FolderItem(dir_.path()); }
    FolderItem At(const QString& rel) const { return FolderItem(dir_.path() + "/" + rel); }
    // Paths are relative to dir_. A failed assertion ends only this helper; the calling test runs
    // on with the failure recorded.
    void Files(const QStringList& rels) {
        for (const QString& r : rels) ASSERT_TRUE(test::WriteFile(At(r))) << r.toStdString();
    }
    // The target is stored in the link as given, so a relative one would resolve from the link's
    // folder, not from dir_; callers pass absolute paths.
    void Link(const QString& target, const QString& rel) {
        ASSERT_EQ(symlink(target.toUtf8().constData(), At(rel).PathBytes().constData()), 0);
    }
    QTemporaryDir dir_;
    // Must stay declared after dir_: it is built from that path, and members are destroyed in
    // reverse order, so it goes while dir_ still exists.
    const test::ScopedTreeRemoval removal_{QFile::encodeName(dir_.path())}; // names that are not UTF-8
};

TEST_F(LoaderTest, DefaultLoaderLeavesOutHiddenAndDotNames) {
    Files({"b.png", "a.jpg", "C.jpg", ".hidden.jpg", ".DS_Store"});
    auto loader = KavioFolderLoader::CreateDefault();
    // Case does not split the order: by plain bytes C.jpg would come first.
    EXPECT_EQ(test::Names(loader->Load(Root())), (QStringList{"a.jpg", "b.png", "C.jpg"}));

    loader->IsRidDotFile = false;
    loader->IsRidInvisible = false;
    // The three names from before plus the two dot names.
    EXPECT_EQ(loader->Load(Root()).size(), 5);
}

TEST_F(LoaderTest, APlainListingIsInTheNameOrderOfTheFolderListingWithTheFactsOfEachItem) {
    // Each set in a folder of its own, compared with FInfo_GetChildren (one
    // collation key per name). Printable ASCII names are ordered by ranks,
    // the first sixteen packed together: letter case, digits, punctuation,
    // prefixes, names of 15 to 17 characters and long names that agree
    // beyond the sixteenth in all but case. A name that is not printable
    // ASCII, or not UTF-8 at all, puts the whole folder in collation order.
    const QByteArray longA = "IMG_2024-01-01_at_12.00.00";
    // longA has 26 characters, so the names of the third set agree in their first sixteen, apart
    // from case, and are told apart only by what follows. In the fourth set the literal is split
    // after \xbc because the b and e of "ber" are hex digits and would be drawn into the escape.
    const QList<QList<QByteArray>> sets = {
        {"img_10.jpg", "IMG_9.jpg", "IMG_10.jpg", "a.jpg", "A.jpg", "ab", "a b", "a-b", "a_b", "B.JPG", "b.jpg", "~x",
         "(1)", "#1", "Zeta", "zeta", "z"},
        {"abcdefghijklmno", "abcdefghijklmnop", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOP", "abcdefghijklmnoP",
         "abcdefghijklmnopQ", "abcdefghijklmnoq", "abcdefghijklmnoo", "abcdefghijklmnop0", "abcdefghijklmnopa"},
        {longA + ".jpg", longA + ".JPG", longA + "_1.jpg", longA + " copy.jpg", longA + ".jpeg", longA.toLower() + ".jpg",
         "IMG_2024-01-01_at_12.00.01.jpg", "IMG_2024-01-01_at_12.00.0.jpg", "IMG_2024-01-01_at_12.0.jpg"},
        {"b.jpg", "a.jpg", "\xc3\xbc" "ber.jpg", "U.jpg", "ua.jpg"},
        {"b.jpg", "a\xff.jpg", "a.jpg", "A\xfe.jpg", "\xc3\xa9t\xc3\xa9.jpg", "z.jpg"},
    };
    for (int s = 0; s < sets.size(); ++s) {
        const FolderItem folder = At(QString::number(s));
        ASSERT_TRUE(test::MakeFolder(folder));
        for (const QByteArray& name : sets[s]) {
            // By its exact bytes: some are no UTF-8.
            const int fd = ::open(folder.ChildBytes(name).PathBytes().constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << name.constData();
            // Each file holds its own name, so lengths differ ("ab" gives 2, "img_10.jpg" gives
            // 10) and facts attached to the wrong item are likely to show below.
            ASSERT_EQ(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
            ::close(fd);
        }
        ASSERT_TRUE(test::WriteFile(folder.ChildBytes("sub").ChildBytes("inner.jpg")));
        // Relative targets resolve in the set's folder: link leads to sub, while dangling leads
        // nowhere.
        ASSERT_EQ(symlink("sub", folder.ChildBytes("link").PathBytes().constData()), 0);
        ASSERT_EQ(symlink("missing", folder.ChildBytes("dangling").PathBytes().constData()), 0);

        QList<FolderItem> expected;
        // The default loader leaves out hidden items, so the reference list is cut down to the
        // visible ones, keeping its order.
        for (const FolderItem& f : BasicFileInfo::FInfo_GetChildren(folder))
            if (f.IsVisible()) expected << f;
        const QList<ListedChild> listed = KavioFolderLoader::CreateDefault()->Listing(folder);
        QList<FolderItem> got;
        for (const ListedChild& c : listed) got << c.item;
        EXPECT_EQ(got, expected) << "set " << s;
        // The facts as the item's own query answers them, links followed.
        for (const ListedChild& c : listed) {
            const FileStat own = c.item.Stat(StatLinks::Follow);
            EXPECT_TRUE(c.facts.exists) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.length, own.length) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.inode, own.inode) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.mode, own.mode) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.isFolder, own.isFolder) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.isAlias, own.isAlias) << c.item.PathBytes().constData();
            EXPECT_EQ(c.facts.modifiedTime, own.modifiedTime) << c.item.PathBytes().constData();
        }
    }
}

TEST_F(LoaderTest, FiltersOfThePlainListing) {
    Files({"notes.txt", "pic.jpg", "sub/inner.jpg"});
    Link(At("sub").NativePath(), "linked");
    // Without folders, linked disappears along with sub: a link is judged by what it leads to.
    // inner.jpg is expected in no row, as a plain listing stays at one level.
    struct Case {
        bool noImg, noFolder;
        QStringList expected;
    } cases[] = {
        {false, false, {"linked", "notes.txt", "pic.jpg", "sub"}},
        {true, false, {"linked", "pic.jpg", "sub"}}, // folders (and links to them) stay
        {false, true, {"notes.txt", "pic.jpg"}},
        {true, true, {"pic.jpg"}},
    };
    for (const Case& c : cases) {
        // A new loader for each case, so that no flag carries over from the one before.
        KavioFolderLoader loader;
        loader.IsRidNoImgFile = c.noImg;
        loader.IsRidFolder = c.noFolder;
        EXPECT_EQ(test::Names(loader.Load(Root())), c.expected) << c.noImg << c.noFolder;
    }
}

TEST_F(LoaderTest, NothingToListGivesAnEmptyListWithoutComplaint) {
    Files({"file.jpg"});
    ASSERT_TRUE(test::MakeFolder(At("empty")));
    Link(At("nowhere").NativePath() + "-missing", "dangling");
    // Capturing has to start before the first load, or an early complaint would be missed.
    test::SyslogCapture log;
    KavioFolderLoader loader;
    EXPECT_TRUE(loader.Load(At("empty")).isEmpty());
    EXPECT_TRUE(loader.Load(At("file.jpg")).isEmpty());
    EXPECT_TRUE(loader.Load(At("missing")).isEmpty());
    EXPECT_TRUE(loader.Load(At("dangling")).isEmpty());
    EXPECT_TRUE(loader.Load(FolderItem()).isEmpty());
    // The recursive walk is tried on a missing folder too, as it must stay just as quiet.
    loader.IsRecursive = true;
    EXPECT_TRUE(loader.Load(At("missing")).isEmpty());
    EXPECT_FALSE(log.Contains("Fail to load,"));
}

TEST_F(LoaderTest, AFolderOpenedThroughALinkListsUnderTheLinksPath) {
    Files({"real/a.jpg"});
    Link(At("real").NativePath(), "alias");
    KavioFolderLoader loader;
    const QList<FolderItem> items = loader.Load(At("alias"));
    ASSERT_EQ(items.size(), 1);
    // The child keeps the path the folder was opened by; a resolved one would read real/a.jpg.
    EXPECT_EQ(items[0], At("alias/a.jpg"));
}

TEST_F(LoaderTest, RecursiveListingGivesTheFilesOfEveryDepthAndNoFolders) {
    Files({"b.jpg", "a/x.png", "a/notes.txt", "a/deeper/y.jpg", "c.txt", ".hidden/z.jpg"});
    KavioFolderLoader loader;
    loader.IsRecursive = true;
    loader.IsRidNoImgFile = true;
    loader.IsRidFolder = true; // plays no part in a recursive listing
    // A folder's files come at the place of its name among its siblings: deeper sorts before
    // x.png, and a before b.jpg. z.jpg is absent because its folder is hidden, and notes.txt and
    // c.txt because they are no pictures.
    EXPECT_EQ(test::Names(loader.Load(Root())), (QStringList{"y.jpg", "x.png", "b.jpg"}));
    loader.IsRidNoImgFile = false;
    EXPECT_EQ(test::Names(loader.Load(Root())), (QStringList{"y.jpg", "notes.txt", "x.png", "b.jpg", "c.txt"}));
}

TEST_F(LoaderTest, RecursiveListingWalksEveryFolderOnceWhateverTheLinks) {
    Files({"a/one.jpg", "b/two.jpg"});
    Link(Root().NativePath(), "a/up");       // back to the top: a loop
    Link(At("a").NativePath(), "b/again");   // a folder walked already
    Link(At("a").NativePath(), "a/self");    // itself
    KavioFolderLoader loader;
    loader.IsRecursive = true;
    // Without the rule of one visit per folder, a/up would lead back to a without end, and b/again
    // would list one.jpg a second time.
    EXPECT_EQ(test::Names(loader.Load(Root())), (QStringList{"one.jpg", "two.jpg"}));
}

TEST_F(LoaderTest, RecursiveListingFollowsALinkIntoAFolderOutsideTheTree) {
    QTemporaryDir outside;
    ASSERT_TRUE(test::WriteFile(FolderItem(outside.path() + "/far.jpg")));
    Files({"near.jpg"});
    Link(outside.path(), "elsewhere");
    KavioFolderLoader loader;
    loader.IsRecursive = true;
    // far.jpg can be reached only through the link, and comes first because elsewhere sorts before
    // near.jpg.
    EXPECT_EQ(test::Names(loader.Load(Root())), (QStringList{"far.jpg", "near.jpg"}));
}

TEST_F(LoaderTest, RecursiveListingStopsAddingPastFiveThousand) {
    // 60 folders of 100 pictures: the first 50 folders whole, then one
    // picture of each later folder.
    for (int f = 0; f < 60; ++f) {
        // Numbers are padded with zeros so that name order is number order; unpadded, f10 would
        // sort before f2 and the indexes checked below would not hold.
        const FolderItem sub = At(QStringLiteral("f%1").arg(f, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(test::MakeFolder(sub));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(test::WriteFile(sub.Child(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), {}));
    }
    KavioFolderLoader loader;
    loader.IsRecursive = true;
    loader.IsRidNoImgFile = true;
    const QList<FolderItem> items = loader.Load(Root());
    // 50 folders of 100 make 5000, and f50 to f59 add one each. Reaching the limit therefore ends
    // each later folder after its first picture, not the whole walk.
    ASSERT_EQ(items.size(), 5010);
    EXPECT_EQ(items[4999], At("f49/p099.jpg"));
    // For example, f = 57 looks at items[5007], which must be f57/p000.jpg.
    for (int f = 50; f < 60; ++f)
        EXPECT_EQ(items[5000 + f - 50], At(QStringLiteral("f%1/p000.jpg").arg(f))) << f;
}

// Holds the replaced mount table for one scope and takes it back on leaving, even when an
// assertion ends the test early.
struct MountFixture {
    explicit MountFixture(const QByteArray& text) {
        // The text is captured by value, since the source is called after the constructor's
        // argument may be gone.
        VolumeMng::SetMountInfoSource([text] { return text; });
    }
    ~MountFixture() { VolumeMng::SetMountInfoSource(nullptr); }
};

// Written in the form of /proc/self/mountinfo, where \040 stands for a space in a mount point; the
// tests expect it back as a space. The proc line must not turn up as a volume.
const QByteArray kMounts =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "30 22 8:17 / /run/media/ann/USB\\040KEY rw shared:8 - vfat /dev/sdb1 rw\n"
    "38 22 8:49 / /mnt/data rw shared:17 - ext4 /dev/sdd1 rw\n";

TEST_F(LoaderTest, DesktopListsItsItemsThenTheVolumesLastFirst) {
    Files({"b.jpg", "a.jpg", "sub/c.jpg"});
    MountFixture mounts(kMounts);
    KavioFolderLoader templ;
    templ.IsRidFolder = true; // the filters do not reach the volumes
    KavioDesktopFolderLoader desktop(&templ);
    QStringList paths;
    for (const FolderItem& i : desktop.Load(Root())) paths << i.NativePath();
    // The folder's own files come first, without sub, which the copied flag filters out. The
    // volumes follow in the reverse of their order in kMounts.
    EXPECT_EQ(paths, (QStringList{At("a.jpg").NativePath(), At("b.jpg").NativePath(), "/mnt/data",
                                  "/run/media/ann/USB KEY", "/"}));
}

TEST_F(LoaderTest, ComputerListsTheVolumesInOrderWhateverTheFolder) {
    Files({"a.jpg"});
    MountFixture mounts(kMounts);
    KavioComputerFolderLoader computer;
    computer.IsRidFolder = true;
    QStringList paths;
    for (const FolderItem& i : computer.Load(Root())) paths << i.NativePath();
    // Table order here, the opposite of the desktop's. a.jpg is not listed, and IsRidFolder takes
    // no volume away.
    EXPECT_EQ(paths, (QStringList{"/", "/run/media/ann/USB KEY", "/mnt/data"}));
}

TEST(LoaderFlags, SubclassesCopyTheTemplatesFlags) {
    // Each flag is set to the opposite of its default, so one that is not copied shows up as a
    // failure.
    KavioFolderLoader templ;
    templ.IsRecursive = true;
    templ.IsRidDotFile = false;
    templ.IsRidInvisible = false;
    templ.IsRidNoImgFile = true;
    templ.IsRidFolder = true;
    KavioDesktopFolderLoader copy(&templ);
    EXPECT_TRUE(copy.IsRecursive);
    EXPECT_FALSE(copy.IsRidDotFile);
    EXPECT_FALSE(copy.IsRidInvisible);
    EXPECT_TRUE(copy.IsRidNoImgFile);
    EXPECT_TRUE(copy.IsRidFolder);
    // A null template is allowed and leaves the flags at their defaults.
    KavioDesktopFolderLoader defaults(nullptr);
    EXPECT_FALSE(defaults.IsRecursive);
    EXPECT_TRUE(defaults.IsRidDotFile);
    EXPECT_TRUE(defaults.IsRidInvisible);
    EXPECT_FALSE(defaults.IsRidNoImgFile);
    EXPECT_FALSE(defaults.IsRidFolder);
}

} // namespace
} // namespace kavio
