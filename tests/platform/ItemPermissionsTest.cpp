// What the system lets a user do with an item, from the item's and its
// folder's facts: the rules case by case, and the same rules against the
// kernel itself, tried as another user on real folders.
#include "platform/files/ItemPermissions.h"

#include "PlatformTestUtil.h"
#include "support/AsUser.h"
#include "support/PermissionTree.h"

#include <QtCore/QStringList>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kavio;
using namespace kavio::ItemPermissions;
using test::kOtherGid;
using test::kOtherUid;
using test::kTestGid;
using test::kTestUid;

namespace {

// The one group listed here is what lets the group folder row with kTestGid pass and the one with
// kOtherGid fail.
const Who kMe{kTestUid, kTestGid, {kTestGid}};
const Who kRoot{0, 0, {}};

// The facts of an entry of the kind (S_IFDIR, S_IFREG, ...), as a listing reads them.
Facts Entry(uint32_t kind, uint32_t mode, uint32_t uid, uint32_t gid) {
    FileStat st;
    st.exists = true;
    // Kind and permission bits share one word, as in st_mode: S_IFREG with 0644 gives 0100644.
    st.mode = kind | mode;
    // For anything but a link the entry and what it names have one owner; LinkTo sets the two
    // apart afterwards.
    st.uid = st.entryOwner = uid;
    st.gid = gid;
    return Facts::Of(st);
}

// Rows that leave gid at 0 use modes whose group and other digits are equal, so group membership
// matters only in the rows that pass a gid.
Facts Dir(uint32_t mode, uint32_t uid, uint32_t gid = 0) { return Entry(S_IFDIR, mode, uid, gid); }
Facts File(uint32_t mode, uint32_t uid, uint32_t gid = 0) { return Entry(S_IFREG, mode, uid, gid); }

// Works on a copy. The flag is a fact apart from the mode: an immutable 0644 file still looks
// writable to its owner by its bits.
Facts Immutable(Facts f) {
    f.immutable = true;
    return f;
}

// A link whose facts were followed: its target's, and its own owner.
Facts LinkTo(Facts target, uint32_t owner) {
    target.link = true;
    // The mode and uid stay the target's, so write permission is judged by the target while the
    // sticky rule goes by the owner of the link itself. The two sticky link rows depend on this
    // split.
    target.entryOwner = owner;
    return target;
}

// Mode 0666 lets everyone write, so the Special answer in its row comes from the kind of the entry
// and not from its bits.
Facts Fifo(uint32_t uid) { return Entry(S_IFIFO, 0666, uid, 0); }

using R = Refusal;

// Where several refusals apply, the expected one follows an order: for Replace, a locked folder or
// a sticky one is reported before the item's own lack of write permission. Changing that order in
// the rules breaks rows such as "root and a folder nobody writes", where both folder and item
// refuse.
TEST(ItemPermissionsTest, EachCommandNeedsWhatTheKernelAsksOfIt) {
    const struct Case {
        const char* label;
        Facts folder, item;
        Who who;
        // The results in each row are read by position in this order. Another user's file in an
        // own folder gives None, None, None, Item, Item: its name belongs to the folder, its
        // contents to the file.
        R make, rename, moveOut, attributes, replace;
    } cases[] = {
        // The user's home: its own, in /home that only root may change.
        {"own folder, own file", Dir(0755, kTestUid), File(0644, kTestUid), kMe, R::None, R::None, R::None, R::None,
         R::None},
        {"own folder, another user's file", Dir(0755, kTestUid), File(0644, kOtherUid), kMe, R::None, R::None,
         R::None, R::Item, R::Item},
        {"own folder, own read-only file: owning is not writing", Dir(0755, kTestUid), File(0444, kTestUid), kMe,
         R::None, R::None, R::None, R::Item, R::Item},
        {"root's folder, own file", Dir(0755, 0), File(0644, kTestUid), kMe, R::Folder, R::Folder, R::Folder,
         R::None, R::Folder},
        {"write without search", Dir(0622, kTestUid), File(0644, kTestUid), kMe, R::Folder, R::Folder,
         R::Folder, R::None, R::Folder},
        {"write and search, no read", Dir(0300, kTestUid), File(0644, kTestUid), kMe, R::None, R::None, R::None,
         R::None, R::None},
        {"immutable folder", Immutable(Dir(0755, kTestUid)), File(0644, kTestUid), kMe, R::Folder, R::Folder,
         R::Folder, R::None, R::Folder},
        {"immutable file", Dir(0755, kTestUid), Immutable(File(0644, kTestUid)), kMe, R::None, R::Item, R::Item,
         R::Item, R::Item},
        {"group folder, in the group", Dir(0775, 0, kTestGid), File(0664, kOtherUid, kTestGid), kMe, R::None,
         R::None, R::None, R::None, R::None},
        {"group folder, not in the group", Dir(0775, 0, kOtherGid), File(0664, kOtherUid, kOtherGid), kMe,
         R::Folder, R::Folder, R::Folder, R::Item, R::Folder},
        // A sticky shared folder: only owners rename or remove.
        {"sticky, another user's file", Dir(01777, 0), File(0666, 0), kMe, R::None, R::Sticky, R::Sticky, R::None,
         R::Sticky},
        {"sticky, own file", Dir(01777, 0), File(0644, kTestUid), kMe, R::None, R::None, R::None, R::None, R::None},
        {"sticky folder of one's own", Dir(01777, kTestUid), File(0666, kOtherUid), kMe, R::None, R::None, R::None,
         R::None, R::None},
        {"sticky, root passes", Dir(01777, kTestUid), File(0644, kOtherUid), kRoot, R::None, R::None, R::None,
         R::None, R::None},
        {"sticky, own link to another user's file", Dir(01777, 0), LinkTo(File(0644, kOtherUid), kTestUid), kMe,
         R::None, R::None, R::None, R::Link, R::Item},
        {"sticky, another user's link to an own file", Dir(01777, 0), LinkTo(File(0644, kTestUid), kOtherUid), kMe,
         R::None, R::Sticky, R::Sticky, R::Link, R::Sticky},
        // A folder moved out of its folder: its ".." changes.
        {"own read-only folder", Dir(0755, kTestUid), Dir(0555, kTestUid), kMe, R::None, R::None, R::Item, R::Item,
         R::Item},
        {"own link to a read-only folder", Dir(0755, kTestUid), LinkTo(Dir(0555, kTestUid), kTestUid), kMe, R::None,
         R::None, R::None, R::Link, R::Item},
        {"a sticky folder's own attributes: its owner", Dir(0755, kTestUid), Dir(01777, kOtherUid), kMe, R::None,
         R::None, R::None, R::Item, R::Item},
        {"a named pipe", Dir(0755, kTestUid), Fifo(kTestUid), kMe, R::None, R::None, R::None, R::Special, R::None},
        // The superuser passes what the kernel lets it pass, but what nobody
        // may write stays locked for it too.
        {"root in another user's folder", Dir(0700, kOtherUid), File(0600, kOtherUid), kRoot, R::None, R::None,
         R::None, R::None, R::None},
        {"root and a folder nobody writes", Dir(0555, kOtherUid), File(0444, kOtherUid), kRoot, R::Folder, R::Folder,
         R::Folder, R::Item, R::Folder},
        // Facts not read (a pick-up list's item) refuse nothing.
        {"nothing known", Facts(), Facts(), kMe, R::None, R::None, R::None, R::None, R::None},
        {"a new file in an own folder", Dir(0755, kTestUid), Facts(), kMe, R::None, R::None, R::None, R::None,
         R::None},
    };
    for (const Case& c : cases) {
        // All rows run through the same five checks, so the label is what tells which row failed.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MakeIn(c.folder, c.who), c.make);
        EXPECT_EQ(Rename(c.folder, c.item, c.who), c.rename);
        // Differs from Rename in one row, the own folder with mode 0555: it may get a new name in
        // place, but moving it needs write permission on the folder itself.
        EXPECT_EQ(MoveOut(c.folder, c.item, c.who), c.moveOut);
        // Takes no folder, so an own file in root's folder still accepts attributes although it
        // can't be renamed there.
        EXPECT_EQ(SetAttributes(c.item, c.who), c.attributes);
        EXPECT_EQ(Replace(c.folder, c.item, c.who), c.replace);
    }
}

// The rules against the kernel: for each item of a real tree, what the rules
// say of its facts (weighed for the test user by the credentials its own
// thread reports) is what the kernel then does when the test user tries it.
TEST(ItemPermissionsTest, TheRulesAnswerAsTheKernelDoesForAnotherUser) {
    test::PermissionTree tree;
    // Giving items to other owners takes privileges an ordinary test run lacks, so the test is
    // skipped then and does not fail.
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    tree.Folder(QStringLiteral("home"), 0755);                         // /home: root's
    tree.Folder(QStringLiteral("home/me"), 0755, kTestUid, kTestGid); // the user's own home
    tree.File(QStringLiteral("home/me/own.jpg"), 0644, kTestUid, kTestGid);
    tree.File(QStringLiteral("home/me/given.jpg"), 0644, kOtherUid, kOtherGid);
    tree.File(QStringLiteral("home/me/readonly.jpg"), 0444, kTestUid, kTestGid);
    // Tells renaming from moving: without write permission on album, the kernel lets it be renamed
    // in place but not moved to another folder.
    tree.Folder(QStringLiteral("home/me/album"), 0555, kTestUid, kTestGid);
    tree.Link(QStringLiteral("home/me/link.jpg"), "given.jpg", kTestUid, kTestGid);
    tree.Folder(QStringLiteral("home/other"), 0755, kOtherUid, kOtherGid);
    // The reverse of given.jpg: anyone may write the file, but the folder around it refuses a
    // rename.
    tree.File(QStringLiteral("home/other/theirs.jpg"), 0666, kOtherUid, kOtherGid);
    tree.Folder(QStringLiteral("shared"), 01777);                      // /tmp
    tree.File(QStringLiteral("shared/roots.jpg"), 0666);
    tree.File(QStringLiteral("shared/mine.jpg"), 0644, kTestUid, kTestGid);
    // Others get no access at all, so the test user reaches plan.jpg through kTestGid alone.
    tree.Folder(QStringLiteral("team"), 0770, 0, kTestGid);
    tree.File(QStringLiteral("team/plan.jpg"), 0660, kOtherUid, kTestGid);
    // Open to everyone, so a refused move is due to the item or the folder it leaves, not to the
    // destination.
    tree.Folder(QStringLiteral("dest"), 0777);                         // where items move to
    ASSERT_TRUE(tree.Ready());
    // Declared after the tree and so destroyed before it, which matters because an immutable file
    // can't be deleted while its flag is set.
    test::FlagGuard flags;
    const FolderItem frozen = tree.File(QStringLiteral("home/me/frozen.jpg"), 0644, kTestUid, kTestGid);
    // Setting this flag needs a privilege and a file system that supports it. When it fails,
    // frozen.jpg is left out of the items and the rest is still tested.
    const bool immutable = flags.Set(frozen, FS_IMMUTABLE_FL);

    // home/me is tried as an item too: its folder is root's home, so making, renaming and moving
    // are refused while labelling passes.
    QStringList items = {QStringLiteral("home/me"), QStringLiteral("home/me/own.jpg"),
                         QStringLiteral("home/me/given.jpg"), QStringLiteral("home/me/readonly.jpg"),
                         QStringLiteral("home/me/album"), QStringLiteral("home/me/link.jpg"),
                         QStringLiteral("home/other/theirs.jpg"), QStringLiteral("shared/roots.jpg"),
                         QStringLiteral("shared/mine.jpg"), QStringLiteral("team/plan.jpg")};
    if (immutable) items << QStringLiteral("home/me/frozen.jpg");

    struct Seen {
        QString what;
        bool rules, kernel;
    };
    // Filled while running as the test user and compared only after Run has returned.
    std::vector<Seen> seen;
    test::AsUser user;
    const bool ran = user.Run([&] {
        // Has to be asked inside the callback, where the thread acts as the test user.
        const Who& who = PermissionBits::Current();
        // Only success or failure is compared; errno is not matched against the kind of Refusal.
        const auto tried = [](int rc) { return rc == 0; };
        for (const QString& rel : items) {
            const FolderItem item = tree.Item(rel);
            const FolderItem folder = item.Parent();
            // The link is kept here, so link.jpg is judged as a link and not as given.jpg; the
            // calls below act on the link itself too.
            const Facts itemFacts = Facts::Of(item.Stat(StatLinks::Keep));
            const Facts folderFacts = Facts::Of(folder.Stat(StatLinks::Follow));
            const QByteArray path = item.PathBytes();

            const QByteArray made = folder.PathBytes() + "/new-folder";
            const bool mayMake = tried(::mkdir(made.constData(), 0700));
            // Several items share a folder, so a leftover new-folder would make the next mkdir
            // fail with EEXIST and look like a refusal.
            if (mayMake) ::rmdir(made.constData());
            seen.push_back({rel + QStringLiteral(": make beside"), MakeIn(folderFacts, who) == R::None, mayMake});

            const QByteArray renamedTo = path + ".renamed";
            const bool mayRename = tried(::rename(path.constData(), renamedTo.constData()));
            // Undone at once, because the later attempts and the other items still use the
            // original path.
            if (mayRename) ::rename(renamedTo.constData(), path.constData());
            seen.push_back({rel + QStringLiteral(": rename"), Rename(folderFacts, itemFacts, who) == R::None, mayRename});

            const QByteArray movedTo = tree.Item(QStringLiteral("dest")).PathBytes() + '/' + item.NameBytes();
            const bool mayMove = tried(::rename(path.constData(), movedTo.constData()));
            // Moving back needs write permission in the source folder, which the move out has just
            // shown the user to have.
            if (mayMove) ::rename(movedTo.constData(), path.constData());
            seen.push_back({rel + QStringLiteral(": move out"), MoveOut(folderFacts, itemFacts, who) == R::None, mayMove});

            // Sets the attribute on a link itself, where the kernel refuses the user namespace.
            // The size 3 covers "Red" without its terminating zero.
            const bool mayLabel = tried(::lsetxattr(path.constData(), "user.xdg.tags", "Red", 3, 0));
            if (mayLabel) ::lremovexattr(path.constData(), "user.xdg.tags");
            seen.push_back({rel + QStringLiteral(": label"), SetAttributes(itemFacts, who) == R::None, mayLabel});
        }
    });
    if (!ran) GTEST_SKIP() << user.Why().toStdString();
    // Four attempts per item make 40 comparisons, or 44 with frozen.jpg.
    for (const Seen& s : seen) EXPECT_EQ(s.rules, s.kernel) << s.what.toStdString();
    // The tree holds each kind of answer.
    const auto count = [&](bool allowed) {
        return std::count_if(seen.begin(), seen.end(), [allowed](const Seen& s) { return s.kernel == allowed; });
    };
    // Guards against an empty agreement, as when every call fails for some unrelated reason. By
    // the modes above, 27 of the 40 attempts should pass and 13 be refused, so both counts clear
    // the bound with or without frozen.jpg.
    EXPECT_GT(count(true), 10);
    EXPECT_GT(count(false), 10);
}

} // namespace
