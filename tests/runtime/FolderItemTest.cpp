/*
 * Runs FolderItem against a real file system and checks its paths, facts, copies, moves and
 * deletions. The two path tests are purely textual and touch no disk; the fixture tests each get a
 * fresh temporary folder as root and build their files, folders and links below it. Write and Read
 * go through plain system and Qt calls, so contents are judged independently of the class.
 * Operations report an errno value, 0 for success, and the tests compare it exactly. One test
 * swaps the stat call shared by the class and must put it back before it can end.
 */
#include "runtime/FolderItem.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using kavio::FolderItem;

namespace {

// Replaces the contents of an existing file in place. The mode 0644 counts only when the file is
// created, so a rewritten file keeps its own. It returns void because the ASSERT macros leave the
// function with a plain return.
void Write(const FolderItem& f, const QByteArray& bytes) {
    int fd = open(f.PathBytes().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << f.PathBytes().constData();
    ASSERT_EQ(write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    close(fd);
}

// The marker text keeps a file that cannot be opened apart from an empty one, and shows up
// readably when a comparison fails.
QByteArray Read(const FolderItem& f) {
    QFile file(f.NativePath());
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

class FolderItemTest : public ::testing::Test {
protected:
    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override {
        // Runs before the members are destroyed, so tmp finds its folder already emptied and can
        // remove it.
        for (const FolderItem& child : root.Children()) child.DeleteTree();
    }
    QTemporaryDir tmp;
    // Must stay below tmp: members are initialised in order of declaration, and this one reads
    // tmp.path().
    FolderItem root{tmp.path()};
};

} // namespace

TEST(FolderItemPaths, CleanPathAndNames) {
    // Each row gives the raw input, then the cleaned path, its last part and its parent. Going up
    // from the root stays there, so "/../.." becomes "/". The root is its own name, and its parent
    // has an empty path.
    struct Case {
        const char* in;
        const char* path;
        const char* name;
        const char* parent;
    } cases[] = {
        {"/a/b/c.jpg", "/a/b/c.jpg", "c.jpg", "/a/b"},
        {"/a//b/./c/", "/a/b/c", "c", "/a/b"},
        {"/a/b/../c", "/a/c", "c", "/a"},
        {"/../..", "/", "/", ""},
        {"/a", "/a", "a", "/"},
        {"/", "/", "/", ""},
    };
    for (const Case& c : cases) {
        FolderItem f(QString::fromUtf8(c.in));
        EXPECT_EQ(f.PathBytes(), QByteArray(c.path)) << c.in;
        EXPECT_EQ(f.NameBytes(), QByteArray(c.name)) << c.in;
        EXPECT_EQ(f.Parent().PathBytes(), QByteArray(c.parent)) << c.in;
    }
    EXPECT_TRUE(FolderItem().IsNull());
    EXPECT_TRUE(FolderItem(QString()).IsNull());
    EXPECT_TRUE(FolderItem().Parent().IsNull());

    FolderItem dir(QStringLiteral("/tmp/x"));
    EXPECT_EQ(dir.Child(QStringLiteral("y.png")).PathBytes(), QByteArray("/tmp/x/y.png"));
    // A child name must be exactly one path component, so that Child can never lead out of the
    // folder or skip a level.
    for (const char* bad : {"", ".", "..", "a/b", "/"}) EXPECT_TRUE(dir.Child(QString::fromUtf8(bad)).IsNull()) << bad;
    // The length 3 is needed: without it the array would end at the NUL and pass "a", a valid
    // name.
    EXPECT_TRUE(dir.ChildBytes(QByteArray("a\0b", 3)).IsNull());
    EXPECT_EQ(FolderItem(QStringLiteral("/")).Child(QStringLiteral("etc")).PathBytes(), QByteArray("/etc"));

    // An item counts as inside itself. The comparison goes by whole components: "/ab" begins with
    // the text "/a" but is a sibling, not a child.
    EXPECT_TRUE(FolderItem(QStringLiteral("/a/b")).IsInside(FolderItem(QStringLiteral("/a"))));
    EXPECT_TRUE(FolderItem(QStringLiteral("/a")).IsInside(FolderItem(QStringLiteral("/a"))));
    EXPECT_FALSE(FolderItem(QStringLiteral("/ab")).IsInside(FolderItem(QStringLiteral("/a"))));

    EXPECT_TRUE(FolderItem(QStringLiteral("/x/.hidden")).IsVisible() == false);
    EXPECT_TRUE(FolderItem(QStringLiteral("/x/shown")).IsVisible());
}

TEST(FolderItemPaths, UrlAndShellForms) {
    // The byte 0xFF never occurs in UTF-8, so this path has to enter as bytes. The percent sign
    // must be escaped as well, to %25, or the way back from the URL would read it as the start of
    // an escape.
    FolderItem f = FolderItem::FromNativeBytes(QByteArray("/tmp/a b/\xff%x.jpg"));
    EXPECT_EQ(f.URLPath(), QStringLiteral("file:///tmp/a%20b/%FF%25x.jpg"));
    EXPECT_EQ(FolderItem::FromURLPath(f.URLPath()).PathBytes(), f.PathBytes());
    EXPECT_TRUE(FolderItem::FromURLPath(QStringLiteral("https://example.invalid/a")).IsNull());
    EXPECT_EQ(FolderItem(QStringLiteral("/Users/a b/c(1).jpg")).ShellPath(), QStringLiteral("/Users/a\\ b/c\\(1\\).jpg"));
}

TEST_F(FolderItemTest, NamesThatAreNotUtf8StayExact) {
    QByteArray name("pic\xff\xfe.jpg");
    FolderItem f = root.ChildBytes(name);
    Write(f, "data");
    ASSERT_TRUE(f.Exists());
    QList<FolderItem> children = root.Children();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].NameBytes(), name);
    EXPECT_EQ(children[0], f);
    EXPECT_EQ(f.Length(), 4);
}

TEST_F(FolderItemTest, FactsOfFilesFoldersAndLinks) {
    FolderItem file = root.Child(QStringLiteral("a.txt"));
    FolderItem folder = root.Child(QStringLiteral("sub"));
    FolderItem linkToFolder = root.Child(QStringLiteral("link"));
    FolderItem dangling = root.Child(QStringLiteral("dangling"));
    Write(file, "12345");
    ASSERT_EQ(folder.CreateAsFolder(), 0);
    EXPECT_EQ(folder.CreateAsFolder(), EEXIST);
    // The target is relative to the folder that holds the link, not to the working directory, so
    // "sub" means the folder made above.
    ASSERT_EQ(symlink("sub", linkToFolder.PathBytes().constData()), 0);
    ASSERT_EQ(symlink("nowhere", dangling.PathBytes().constData()), 0);

    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.IsFolder());
    EXPECT_EQ(file.Length(), 5);
    EXPECT_TRUE(file.ModificationDate().isValid());
    EXPECT_TRUE(file.CreationDate().isValid());
    EXPECT_LE(file.CreationDate(), file.ModificationDate().addSecs(1));

    EXPECT_TRUE(folder.IsFolder());
    // Folders report 0 rather than the size the file system gives their directory entry.
    EXPECT_EQ(folder.Length(), 0);

    // A link is an alias, never the folder it points to.
    EXPECT_TRUE(linkToFolder.IsAlias());
    EXPECT_FALSE(linkToFolder.IsFolder());
    EXPECT_TRUE(linkToFolder.Children().isEmpty());
    EXPECT_EQ(linkToFolder.ResolveAlias().NameBytes(), QByteArray("sub"));
    EXPECT_TRUE(linkToFolder.ResolveAlias().IsFolder());

    // Exists asks about the link itself, so a dangling one is there although resolving it yields a
    // null item. Something that is no link resolves to itself.
    EXPECT_TRUE(dangling.Exists());
    EXPECT_TRUE(dangling.ResolveAlias().IsNull());
    EXPECT_EQ(file.ResolveAlias(), file);

    FolderItem missing = root.Child(QStringLiteral("missing"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.ModificationDate().isValid());
    // a.txt, sub, link and dangling; asking about the missing item has not created it.
    EXPECT_EQ(root.Count(), 4);
}

TEST_F(FolderItemTest, FactsToTheNanosecondFollowingLinksOrNot) {
    FolderItem file = root.Child(QStringLiteral("a.txt"));
    FolderItem link = root.Child(QStringLiteral("link"));
    FolderItem dangling = root.Child(QStringLiteral("dangling"));
    Write(file, "12345");
    // The first entry is the access time, the second the modification time.
    const struct timespec times[2] = {{1600000000, 123456789}, {1600000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.PathBytes().constData(), times, 0), 0);
    ASSERT_EQ(symlink("a.txt", link.PathBytes().constData()), 0);
    ASSERT_EQ(symlink("nowhere", dangling.PathBytes().constData()), 0);

    const kavio::FileStat own = file.Stat();
    EXPECT_EQ(own.modifiedTime.seconds, 1600000000);
    EXPECT_EQ(own.modifiedTime.nanoseconds, 123456789);
    // Near 1.6 billion a double steps by about 0.24 microseconds, so the total is only close to
    // the exact time. The nanoseconds are therefore checked on their own above.
    EXPECT_DOUBLE_EQ(own.modifiedTime.TotalSeconds(), 1600000000.123456789);
    // QDateTime holds milliseconds: 123456789 ns is cut to 123 ms.
    EXPECT_EQ(own.Modified().toMSecsSinceEpoch(), 1600000000123LL);

    // Kept: the link itself. Followed: the target's facts, still known as a link.
    const kavio::FileStat kept = link.Stat();
    EXPECT_TRUE(kept.isAlias);
    EXPECT_FALSE(kept.isRegular);
    const kavio::FileStat followed = link.Stat(kavio::StatLinks::Follow);
    EXPECT_TRUE(followed.isAlias);
    EXPECT_TRUE(followed.isRegular);
    EXPECT_EQ(followed.length, 5);
    // The same inode proves that the facts are those of a.txt and not of the link.
    EXPECT_EQ(followed.inode, own.inode);
    EXPECT_EQ(followed.modifiedTime, own.modifiedTime);
    // A link that leads nowhere answers for itself.
    const kavio::FileStat nowhere = dangling.Stat(kavio::StatLinks::Follow);
    EXPECT_TRUE(nowhere.exists);
    EXPECT_TRUE(nowhere.isAlias);
    EXPECT_EQ(nowhere.mode & S_IFMT, uint32_t(S_IFLNK));
    EXPECT_FALSE(root.Child(QStringLiteral("missing")).Stat(kavio::StatLinks::Follow).exists);
    EXPECT_FALSE(root.Child(QStringLiteral("missing")).Stat().Modified().isValid());
}

namespace {
std::atomic<int> gStatCalls{0};
// Passes the call on unchanged, so the facts stay real and only the number of calls is observed.
int CountingStat(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
    ++gStatCalls;
    return ::statx(dirfd, path, flags, mask, buffer);
}
} // namespace

TEST_F(FolderItemTest, ChildrenWithFactsAsksOncePerChildThroughTheOneStatCall) {
    Write(root.Child(QStringLiteral("a")), "1");
    Write(root.Child(QStringLiteral("b")), "22");
    ASSERT_EQ(root.Child(QStringLiteral("sub")).CreateAsFolder(), 0);
    ASSERT_EQ(symlink("b", root.Child(QStringLiteral("l")).PathBytes().constData()), 0);

    // The replacement holds for every FolderItem, not just root. It is taken out again before the
    // first ASSERT, since a failing one would return early and leave the counter in place for
    // later tests.
    FolderItem::SetStatCall(&CountingStat);
    gStatCalls = 0;
    const QList<kavio::ListedChild> children = root.ChildrenWithFacts(kavio::StatLinks::Follow);
    const int calls = gStatCalls.load();
    gStatCalls = 0;
    const bool exists = root.Child(QStringLiteral("a")).Exists();
    const int existsCalls = gStatCalls.load();
    FolderItem::SetStatCall(nullptr);

    ASSERT_EQ(children.size(), 4);
    // a, b, sub and l take one call each, and b is asked once more as the target of l: 4 + 1 = 5.
    EXPECT_EQ(calls, 5); // one per entry, and the link's target
    EXPECT_TRUE(exists);
    EXPECT_EQ(existsCalls, 1);
    // Entries are matched by name, as a folder listing has no promised order.
    for (const kavio::ListedChild& c : children) {
        const QByteArray name = c.item.NameBytes();
        EXPECT_TRUE(c.facts.exists) << name.constData();
        if (name == "a") {
            EXPECT_EQ(c.facts.length, 1);
        } else if (name == "l") {
            // The 2 bytes of b. The link's own length would be 1, that of its target text "b".
            EXPECT_EQ(c.facts.length, 2);
            EXPECT_TRUE(c.facts.isAlias);
        } else if (name == "sub") {
            EXPECT_TRUE(c.facts.isFolder);
        }
    }
}

TEST_F(FolderItemTest, LockedMeansImmutableOrNoWriteBit) {
    FolderItem file = root.Child(QStringLiteral("a.txt"));
    Write(file, "x");
    EXPECT_FALSE(file.IsLocked());
    // 0444 takes the write bit from owner, group and others; giving it back to the owner alone is
    // enough to unlock.
    ASSERT_EQ(chmod(file.PathBytes().constData(), 0444), 0);
    EXPECT_TRUE(file.IsLocked());
    ASSERT_EQ(chmod(file.PathBytes().constData(), 0644), 0);
    EXPECT_FALSE(file.IsLocked());
    EXPECT_FALSE(root.Child(QStringLiteral("missing")).IsLocked());
}

TEST_F(FolderItemTest, CopyNeverReplacesAndKeepsFacts) {
    FolderItem src = root.Child(QStringLiteral("src.jpg"));
    FolderItem dst = root.Child(QStringLiteral("dst.jpg"));
    Write(src, "picture bytes");
    // The mode and the old date differ from what a newly made file would get, so they can match
    // below only if the copy carries them over.
    chmod(src.PathBytes().constData(), 0640);
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, src.PathBytes().constData(), times, 0);
    // Not every file system takes user attributes; where setting one fails, the check on the copy
    // is skipped.
    bool xattrs = setxattr(src.PathBytes().constData(), "user.xdg.comment", "hi", 2, 0) == 0;

    ASSERT_EQ(src.CopyFileTo(dst), 0);
    EXPECT_EQ(Read(dst), QByteArray("picture bytes"));
    EXPECT_EQ(dst.Stat().mode & 0777, 0640u);
    EXPECT_EQ(dst.ModificationDate().toSecsSinceEpoch(), 1000000000);
    if (xattrs) {
        // The attribute is stored as 2 bytes without a terminator; the zeroed buffer supplies it
        // for the string comparison.
        char buf[8] = {};
        EXPECT_EQ(getxattr(dst.PathBytes().constData(), "user.xdg.comment", buf, sizeof buf), 2);
        EXPECT_STREQ(buf, "hi");
    }

    // The source now differs from the copy, so an overwrite would show.
    Write(src, "new");
    EXPECT_EQ(src.CopyFileTo(dst), EEXIST);
    EXPECT_EQ(Read(dst), QByteArray("picture bytes"));
    // No temporary file is left behind after the refusal.
    EXPECT_EQ(root.Count(), 2);

    FolderItem link = root.Child(QStringLiteral("link"));
    symlink("src.jpg", link.PathBytes().constData());
    FolderItem linkCopy = root.Child(QStringLiteral("linkcopy"));
    // A link is copied as a link, not as the file it points to.
    ASSERT_EQ(link.CopyFileTo(linkCopy), 0);
    EXPECT_TRUE(linkCopy.IsAlias());
    EXPECT_EQ(root.Child(QStringLiteral("sub")).CreateAsFolder(), 0);
    // Folders are refused here; CopyTreeTo is the call for them.
    EXPECT_EQ(root.Child(QStringLiteral("sub")).CopyFileTo(root.Child(QStringLiteral("sub2"))), EISDIR);
}

TEST_F(FolderItemTest, TreeCopyMoveAndDelete) {
    FolderItem a = root.Child(QStringLiteral("a"));
    ASSERT_EQ(a.CreateAsFolder(), 0);
    ASSERT_EQ(a.Child(QStringLiteral("inner")).CreateAsFolder(), 0);
    Write(a.Child(QStringLiteral("inner")).Child(QStringLiteral("f.txt")), "f");
    FolderItem b = root.Child(QStringLiteral("b"));
    ASSERT_EQ(a.CopyTreeTo(b), 0);
    EXPECT_EQ(Read(b.Child(QStringLiteral("inner")).Child(QStringLiteral("f.txt"))), QByteArray("f"));
    // A copy into its own source would keep finding what it had just written. It is refused before
    // anything is created, as the next check shows.
    EXPECT_EQ(a.CopyTreeTo(a.Child(QStringLiteral("self"))), EINVAL);
    EXPECT_FALSE(a.Child(QStringLiteral("self")).Exists());
    // Also when a link leads back into the source.
    FolderItem back = root.Child(QStringLiteral("back"));
    ASSERT_EQ(symlink("a", back.PathBytes().constData()), 0);
    // By its text, back/copy lies outside a; only with the link resolved does it turn out to be
    // a/copy. Comparing paths alone would miss this.
    EXPECT_EQ(a.CopyTreeTo(back.Child(QStringLiteral("copy"))), EINVAL);
    EXPECT_FALSE(a.Child(QStringLiteral("copy")).Exists());

    // Moving never replaces, a file or a folder.
    FolderItem x = root.Child(QStringLiteral("x.txt"));
    FolderItem y = root.Child(QStringLiteral("y.txt"));
    Write(x, "x");
    Write(y, "y");
    // A plain POSIX rename would silently replace y.txt, so the refusal has to come from MoveTo.
    EXPECT_EQ(x.MoveTo(y), EEXIST);
    EXPECT_EQ(Read(y), QByteArray("y"));
    EXPECT_EQ(x.Rename("z.txt"), 0);
    EXPECT_EQ(Read(root.Child(QStringLiteral("z.txt"))), QByteArray("x"));
    EXPECT_EQ(b.MoveTo(a), EEXIST);
    // Rename takes a bare name within the same folder; a slash would make it a move.
    EXPECT_EQ(y.Rename("a/b"), EINVAL);

    // Delete does not descend: a still holds inner, so it stays. DeleteTree removes contents too.
    EXPECT_EQ(a.Delete(), ENOTEMPTY);
    EXPECT_TRUE(a.Exists());
}

TEST_F(FolderItemTest, DeleteTreeNeverFollowsLinks) {
    QTemporaryDir outside;
    FolderItem keep = FolderItem(outside.path()).Child(QStringLiteral("keep.txt"));
    Write(keep, "keep");
    FolderItem tree = root.Child(QStringLiteral("tree"));
    ASSERT_EQ(tree.CreateAsFolder(), 0);
    // The link leads to a folder outside the tree. Deleting through it would take keep.txt along;
    // only the link itself may go.
    symlink(outside.path().toUtf8().constData(), tree.Child(QStringLiteral("out")).PathBytes().constData());
    Write(tree.Child(QStringLiteral("f")), "f");
    EXPECT_EQ(tree.DeleteTree(), 0);
    EXPECT_FALSE(tree.Exists());
    EXPECT_EQ(Read(keep), QByteArray("keep"));
}
