/*
 * Drives a folder tree over real directories in a temporary folder and compares its rows, icons,
 * selection and change signals with what is on disk. Children are read on a worker, so a step that
 * opens, updates or selects has to wait for the listings before the rows mean anything. A question
 * about stale children is answered from what is known so far and starts a look at the disk, whose
 * result shows after the wait. Where a test depends on a change being noticed, it sets the
 * folder's modification time by hand.
 */
#include "folderview/tabs/MivoDirTree.h"

#include "core/prefs/SpFolders.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"
#include "support/TreeListings.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Two volumes in a temporary folder, named "Alpha" and "Beta", given to the
// tree in place of the mounted ones.
class MivoDirTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Folder(QStringLiteral("alpha"));
        Folder(QStringLiteral("beta"));
        // The null item between the two volumes must give no row: the tests expect Beta directly
        // after Alpha, at row 1.
        tree_.SetVolumeSource({[this] { return QList<FolderItem>{Item("alpha"), FolderItem(), Item("beta")}; },
                               [](const FolderItem& v) {
                                   // Any name but "alpha" gets the caption "Beta", so a null
                                   // volume that got through would show up as an extra Beta row.
                                   return v.Name() == QStringLiteral("alpha") ? QStringLiteral("Alpha")
                                                                              : QStringLiteral("Beta");
                               }});
        // The tree sends a null node when the selection is cleared; it is recorded as "none", so
        // that a cleared selection can be told from no signal at all.
        QObject::connect(&tree_, &MivoDirTree::Change, [this](MivoFolderTreeListItem* node) {
            changes_ << (node ? node->GetFolderItem().Name() : QStringLiteral("none"));
        });
    }

    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    FolderItem Item(const char* relative) const { return FolderItem(Path(QString::fromUtf8(relative))); }
    // mkpath also makes the missing parents and succeeds if the folder exists, so one call for
    // "alpha/x/y/z" builds the whole chain.
    void Folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void File(const QString& relative) { test::WriteAll(Path(relative)); }
    // Sets a folder's modification time well in the past, so that the next
    // change gives it a new one even on a file system with coarse times.
    void Age(const QString& relative) {
        // The time is given in nanoseconds. The 64-bit cast comes before the multiplication
        // because the product, 1.6e18, does not fit in 32 bits.
        ASSERT_TRUE(test::SetMTime(QFile::encodeName(Path(relative)), int64_t(1600000000) * 1000000000));
    }
    // Reads the rows from top to bottom with the open children in between. Depth is not recorded:
    // "Alpha", "sub", "deeper" is a chain of three levels or a parent with two children, depending
    // on the test's folders.
    QStringList Captions() const {
        QStringList out;
        for (int row = 0; row < tree_.ListCount(); ++row) out << tree_.RowItem(row)->text(0);
        return out;
    }
    // Gives the first row with this caption, or -1 if there is none.
    int RowFor(const QString& caption) const { return int(Captions().indexOf(caption)); }
    // Opens a row and waits for its children, read on a worker.
    void Open(MivoDirTree& tree, int row) {
        // Once the children are in, the rows below move down by their number, so row numbers taken
        // before this call may no longer fit.
        tree.SetRowExpanded(row, true);
        ASSERT_TRUE(test::TreeListingsCame(tree));
    }
    void Open(int row) { Open(tree_, row); }
    void Update() {
        tree_.UpdateList();
        ASSERT_TRUE(test::TreeListingsCame(tree_));
    }
    // A deep folder is reached level by level, and a closed level has to be listed before the next
    // name can be found. The selection is settled only after the wait.
    void Select(const FolderItem& item) {
        tree_.SetFolderItem(item);
        ASSERT_TRUE(test::TreeListingsCame(tree_));
    }

    // Members are built in this order and destroyed in reverse: the home scope is in place before
    // the tree is made, and the tree is gone before the temporary folder is deleted.
    test::ScopedXdgHome home_;
    QTemporaryDir dir_;
    MivoDirTree tree_;
    // Folder names from the Change signals, oldest first. Tests clear it to look at just the
    // signals that follow.
    QStringList changes_;
};

} // namespace

TEST_F(MivoDirTreeTest, InitAddsAClosedFolderRowPerVolumeInOrder) {
    tree_.Init(false);
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "Beta"}));
    for (int row : {0, 1}) {
        // Both volumes are empty on disk, yet their rows must claim children, or they could not be
        // opened to find out.
        EXPECT_TRUE(tree_.GetItemForRow(row)->HasChild());
        EXPECT_FALSE(tree_.RowExpanded(row));
        EXPECT_FALSE(tree_.NodeForRow(row)->ShouldListFile);
    }
    EXPECT_EQ(tree_.NodeForRow(1)->GetFolderItem(), Item("beta"));
}

TEST_F(MivoDirTreeTest, OpeningListsVisibleChildrenByNameAndFilesOnlyWhenAsked) {
    for (const char* name : {"alpha/b", "alpha/A", "alpha/c", "alpha/.hidden"}) Folder(QString::fromUtf8(name));
    for (const char* name : {"alpha/a.txt", "alpha/B.txt", "alpha/.dotfile"}) File(QString::fromUtf8(name));
    // The link points to a folder. It must be missing from the folder tree, and in the tree with
    // files it must be a plain row without children.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("alpha/c")), Path(QStringLiteral("alpha/d-link"))));

    tree_.Init(false);
    Open(0);
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "A", "b", "c", "Beta"})) << "folders only, links are no folders";

    MivoDirTree withFiles;
    withFiles.SetVolumeSource({[this] { return QList<FolderItem>{Item("alpha")}; }, {}});
    withFiles.Init(true);
    Open(withFiles, 0);
    QStringList rows;
    // This tree was given no caption function, so the loop starts below the volume row and leaves
    // its caption out of the comparison.
    for (int row = 1; row < withFiles.ListCount(); ++row) {
        rows << withFiles.RowItem(row)->text(0) + (withFiles.GetItemForRow(row)->HasChild() ? "/" : "");
    }
    // Letter case does not count in the order, and folders are not put first: "a.txt" stands
    // between "A/" and "b/", where a byte order would put "B.txt" before "a.txt".
    EXPECT_EQ(rows, (QStringList{"A/", "a.txt", "b/", "B.txt", "c/", "d-link"}));
    // The flag given to Init has to reach the nodes below the volume, or deeper folders would list
    // no files.
    EXPECT_TRUE(withFiles.NodeForRow(1)->ShouldListFile);
}

// Opening a folder of many subfolders looks up no icon for them: a row asks
// for its own when it is first drawn, once.
TEST_F(MivoDirTreeTest, ARowLooksUpItsIconWhenDrawnNotWhenItsFolderOpens) {
    // The number is padded to two digits, f00 to f39.
    for (int i = 0; i < 40; ++i) Folder(QStringLiteral("alpha/f%1").arg(i, 2, 10, QLatin1Char('0')));
    tree_.Init(false);
    Open(0);
    // Forty subfolders and the two volumes. The subfolders take rows 1 to 40 and Beta comes last.
    ASSERT_EQ(tree_.ListCount(), 42);
    // Looks at the field itself, because calling RowIcon() would do the very lookup that must not
    // have happened yet.
    for (int row = 1; row <= 40; ++row) EXPECT_FALSE(tree_.GetItemForRow(row)->Icon) << "row " << row;
    const Picture icon = tree_.GetItemForRow(1)->RowIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(tree_.GetItemForRow(1)->RowIcon(), icon) << "looked up once";
    EXPECT_FALSE(tree_.GetItemForRow(2)->Icon);
}

TEST_F(MivoDirTreeTest, AChangedFolderIsRebuiltAtTheNextUpdateWithItsSubFoldersClosed) {
    Folder(QStringLiteral("alpha/sub/deeper"));
    // Has to come after the subfolders are made, since making an entry renews the folder's time,
    // and before the tree reads the folder and remembers that time.
    Age(QStringLiteral("alpha"));
    tree_.Init(true);
    Open(0);
    Open(RowFor(QStringLiteral("sub")));
    ASSERT_EQ(Captions(), (QStringList{"Alpha", "sub", "deeper", "Beta"}));
    Update();
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "sub", "deeper", "Beta"})) << "nothing changed: nothing rebuilt";
    EXPECT_TRUE(tree_.RowExpanded(RowFor(QStringLiteral("sub"))));

    // The new entry gives "alpha" a current modification time in place of the aged one the tree
    // has seen.
    File(QStringLiteral("alpha/new.txt"));
    Update();
    // "sub" is a new node after the rebuild and comes back closed, so "deeper" has no row any
    // more.
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "new.txt", "sub", "Beta"}));
}

TEST_F(MivoDirTreeTest, AChangeWithinTheSecondOfTheLastReadIsSeen) {
    // The two times used here are 100 and 200 nanoseconds into the same second. A comparison in
    // whole seconds would take them for equal and miss the new file.
    const int64_t second = int64_t(1700000000) * 1000000000;
    ASSERT_TRUE(test::SetMTime(QFile::encodeName(Path(QStringLiteral("alpha"))), second + 100));
    tree_.Init(true);
    Open(0);
    EXPECT_FALSE(tree_.GetItemForRow(0)->IsChildExpired());
    ASSERT_TRUE(test::TreeListingsCame(tree_)); // that question's look ends before the change
    File(QStringLiteral("alpha/late.txt"));
    // Writing the file has just set the folder's time to now; this puts it back into the same
    // second as the first reading.
    ASSERT_TRUE(test::SetMTime(QFile::encodeName(Path(QStringLiteral("alpha"))), second + 200));
    // The look that the question starts finds the new time and lists again.
    EXPECT_FALSE(tree_.GetItemForRow(0)->IsChildExpired()) << "not known before the look";
    ASSERT_TRUE(test::TreeListingsCame(tree_));
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "late.txt", "Beta"}));
}

TEST_F(MivoDirTreeTest, AVanishedFolderIsExpiredAndEmpty) {
    Folder(QStringLiteral("alpha/gone/inner"));
    tree_.Init(false);
    Open(0);
    Open(1);
    ASSERT_EQ(Captions(), (QStringList{"Alpha", "gone", "inner", "Beta"}));
    // The shared reference keeps the node alive for the questions below, even if the tree drops
    // its row meanwhile.
    const MivoTreeListItemRef gone = tree_.GetItemForRow(1);
    ASSERT_TRUE(QDir(Path(QStringLiteral("alpha/gone"))).removeRecursively());
    gone->IsChildExpired(); // the look
    ASSERT_TRUE(test::TreeListingsCame(tree_));
    EXPECT_TRUE(gone->IsChildExpired());
    EXPECT_TRUE(gone->ChildItems().empty());
    // This node belongs to no tree, and nothing has asked for its children before the question.
    const MivoTreeListItemRef never = std::make_shared<MivoFolderTreeListItem>(Item("beta"));
    EXPECT_TRUE(never->IsChildExpired()) << "children never read count as expired";
}

TEST_F(MivoDirTreeTest, AVanishedOpenFolderLosesItsRowsAtTheNextUpdate) {
    Folder(QStringLiteral("alpha/gone/inner"));
    Age(QStringLiteral("alpha"));
    tree_.Init(false);
    Open(0);
    Open(1);
    ASSERT_TRUE(QDir(Path(QStringLiteral("alpha/gone/inner"))).removeRecursively());
    // rmdir takes only an empty folder, so "inner" has to go first. Removing "gone" also renews
    // the time of "alpha", which was aged above, so the parent is seen to have changed as well.
    ASSERT_TRUE(QDir().rmdir(Path(QStringLiteral("alpha/gone"))));
    Update();
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "Beta"}));
}

TEST_F(MivoDirTreeTest, SetFolderItemOpensThePathAndSelectsTheFolder) {
    Folder(QStringLiteral("alpha/x/y/z"));
    Folder(QStringLiteral("alpha/w"));
    tree_.Init(false);
    Select(Item("alpha/x/y/z"));
    // Only the folders on the way are opened. The rows are Alpha 0, w 1, x 2, y 3 and z 4, hence
    // the index below.
    EXPECT_EQ(Captions(), (QStringList{"Alpha", "w", "x", "y", "z", "Beta"}));
    EXPECT_EQ(tree_.ListIndex(), 4);
    EXPECT_EQ(tree_.GetFolderItem(), Item("alpha/x/y/z"));
    // The walk passes through x and y without telling of them; one change comes, for the folder
    // asked for.
    EXPECT_EQ(changes_, (QStringList{"z"}));

    Select(Item("alpha/x/y/z"));
    EXPECT_EQ(tree_.ListCount(), 6);
    EXPECT_EQ(tree_.ListIndex(), 4);
    EXPECT_EQ(changes_, (QStringList{"z"})) << "the same row again: no change";

    // A null folder is ignored: it does not clear the selection, unlike a folder that cannot be
    // reached.
    tree_.SetFolderItem(FolderItem());
    EXPECT_EQ(tree_.ListIndex(), 4);
}

TEST_F(MivoDirTreeTest, SetFolderItemTellsFoldersApartByLetterCase) {
    Folder(QStringLiteral("alpha/Foo/inner"));
    // Needs a file system that keeps "Foo" and "foo" apart. If names were matched without regard
    // to case, both walks could end in the same one of the two.
    Folder(QStringLiteral("alpha/foo/inner"));
    tree_.Init(false);
    Select(Item("alpha/foo/inner"));
    EXPECT_EQ(tree_.GetFolderItem(), Item("alpha/foo/inner"));
    Select(Item("alpha/Foo"));
    EXPECT_EQ(tree_.GetFolderItem(), Item("alpha/Foo"));
}

TEST_F(MivoDirTreeTest, AnUnreachableFolderClearsTheSelection) {
    Folder(QStringLiteral("alpha/x"));
    Folder(QStringLiteral("alpha/.secret/y"));
    Folder(QStringLiteral("elsewhere"));
    File(QStringLiteral("alpha/file.txt"));
    tree_.Init(false);
    // Three ways to be out of reach: outside both volumes, below a hidden folder that gets no row,
    // and a file in a tree that lists folders only.
    for (const char* target : {"elsewhere", "alpha/.secret/y", "alpha/file.txt"}) {
        SCOPED_TRACE(target);
        // Gives the round a selection to lose; its own signal is then cleared away, so that a
        // single "none" must remain.
        Select(Item("alpha/x"));
        changes_.clear();
        Select(Item(target));
        EXPECT_EQ(tree_.ListIndex(), -1);
        EXPECT_TRUE(tree_.GetFolderItem().IsNull());
        EXPECT_EQ(changes_, (QStringList{"none"}));
    }
}

// A walk held by a look at an open folder on its way goes on when the look
// finds the folder unchanged: the name it wants is not there, and the
// selection is cleared as it would have been without the look.
TEST_F(MivoDirTreeTest, AWalkHeldByALookThatFindsNothingNewGoesOn) {
    Folder(QStringLiteral("alpha/x"));
    Folder(QStringLiteral("alpha/.secret/y"));
    tree_.Init(false);
    // Opens "alpha" on the way to x, so that the update below has an open folder to look at.
    Select(Item("alpha/x"));
    changes_.clear();
    tree_.UpdateList(); // looks at the open folders
    // The look must still be running here, or the walk started next would not be held and the test
    // would show nothing.
    ASSERT_TRUE(tree_.NodeForRow(0)->IsListing());
    tree_.SetFolderItem(Item("alpha/.secret/y"));
    EXPECT_TRUE(test::TreeListingsCame(tree_, 5000)) << "the walk still waits";
    EXPECT_EQ(tree_.ListIndex(), -1);
    EXPECT_EQ(changes_, (QStringList{"none"}));
}

TEST_F(MivoDirTreeTest, ANodeOfNoItemStandsForTheHomeFolder) {
    const MivoFolderTreeListItem node{FolderItem()};
    EXPECT_EQ(node.GetFolderItem(), FolderItem(SpFolders::HomeFolder()));
    // The name comes from the home scope of the fixture.
    EXPECT_EQ(node.GetFolderItem().Name(), QStringLiteral("home"));
    EXPECT_TRUE(node.HasChild());
    EXPECT_EQ(node.Text, QStringLiteral("home"));
}

// The children a node holds now, without reading its folder again (shared
// folders on the way, such as the temporary folder, change all the time).
struct HeldChildren : MivoTreeListItem {
    static std::vector<MivoTreeListItemRef> Of(MivoTreeListItem& node) {
        // Items is named through the derived type, which grants the access, but the member
        // pointer's type is that of the base class, so it can be applied to any node. The caller
        // gets a copy of the vector.
        return node.*(&HeldChildren::Items);
    }
};

TEST_F(MivoDirTreeTest, CreateForFolderMarksThePathDownToTheParent) {
    Folder(QStringLiteral("alpha/x/y"));
    Folder(QStringLiteral("alpha/.secret/y"));
    const auto root = MivoFolderTreeListItem::CreateForFolder(FolderItem(QStringLiteral("/")));
    EXPECT_EQ(root->GetFolderItem(), FolderItem(QStringLiteral("/")));
    EXPECT_TRUE(root->Expanded);
    EXPECT_TRUE(HeldChildren::Of(*root).empty()) << "nothing below a root is marked (or read)";

    const FolderItem target = Item("alpha/x/y");
    MivoFolderTreeListItemRef node = MivoFolderTreeListItem::CreateForFolder(target);
    EXPECT_EQ(node->GetFolderItem(), FolderItem(QStringLiteral("/")));
    QStringList marked;
    // Goes down from the top node, following at each level the child that holds the target. Its
    // siblings must not be marked, and the walk ends where no held child leads on.
    while (node) {
        EXPECT_TRUE(node->Expanded) << node->GetFolderItem().NativePath().toStdString();
        marked << node->GetFolderItem().NativePath();
        MivoFolderTreeListItemRef next;
        for (const MivoTreeListItemRef& child : HeldChildren::Of(*node)) {
            auto folder = std::dynamic_pointer_cast<MivoFolderTreeListItem>(child);
            if (!folder) continue;
            if (target.IsInside(folder->GetFolderItem())) {
                next = folder;
            } else {
                EXPECT_FALSE(folder->Expanded) << folder->GetFolderItem().NativePath().toStdString();
            }
        }
        node = next;
    }
    EXPECT_EQ(marked.last(), Item("alpha/x").NativePath()) << "marked down to the parent";
    // One marked node per slash in the target: for /tmp/d/alpha/x/y these are /, /tmp, /tmp/d,
    // /tmp/d/alpha and /tmp/d/alpha/x, five of each.
    EXPECT_EQ(marked.size(), target.NativePath().count(QLatin1Char('/')));

    // The way breaks off at the hidden folder, yet the result is the top node and not null.
    const auto hidden = MivoFolderTreeListItem::CreateForFolder(Item("alpha/.secret/y"));
    EXPECT_EQ(hidden->GetFolderItem(), FolderItem(QStringLiteral("/"))) << "the top node, marked as far as found";
}
