// The Place menu: the path from the computer down to the folder that holds
// the item, then the folders beside it; the trash, the computer and a
// volume's top folder; rebuilt only for another item.
#include "MenuFakes.h"

#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/VolumeMng.h"

#include <QtCore/QFile>

namespace kavio {
namespace {

using namespace viewer_test;
namespace PlaceMenuTestKVM = KavioViewersMng;

// Builds the Place menu for items in a small folder tree and compares its texts, its Alt+Up items
// and its check marks. PathTo works out the expected path part from the parents of a folder, while
// the helpers WithUpKey and Checked pick items by their state. CreateDirMenu remembers the last
// item between calls, so the order of calls within a test matters: the same item again keeps the
// old entries, another one rebuilds them. The base fixture clears that memory between tests.
class PlaceMenuTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        MakeFolder("A/B/C/Inner");
        MakeFolder("A/B/D");
        // The dot folder and the file lie beside C and D to show that neither is listed.
        MakeFolder("A/B/.dot");
        test::WriteAll(Home() + "/A/B/file.txt");
        test::WriteAll(Home() + "/A/B/C/picture.jpg");
    }
    void TearDown() override {
        // The mount table is replaced for the whole process, so the real one must be put back for
        // later tests.
        VolumeMng::SetMountInfoSource(nullptr);
        MenusFixture::TearDown();
    }
    FolderItem At(const QString& rel) const { return FolderItem(Home() + QLatin1Char('/') + rel); }

    // The path part expected for an item inside `folder`: the computer item,
    // then every folder from "/" down to `folder`, from ten spaces growing
    // by three.
    QStringList PathTo(const FolderItem& folder) const {
        QList<FolderItem> chain;
        // Climbs to the top and puts each parent in front, so "/" comes first.
        for (FolderItem f = folder; !f.IsNull(); f = f.Parent()) chain.prepend(f);
        QStringList out = {MC::Path(), Spaces(6) + MC::Computer()};
        // "/" gets 10 spaces, the folder below it 13, the next 16.
        for (qsizetype i = 0; i < chain.size(); ++i) out << Spaces(10 + 3 * int(i)) + chain.at(i).DisplayName();
        return out;
    }
    // The items that carry Alt+Up, by text.
    static QStringList WithUpKey(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            if (a->shortcut() == QKeySequence(Qt::ALT | Qt::Key_Up)) out << a->text().trimmed();
        return out;
    }
    static QStringList Checked(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            if (a->isChecked()) out << a->text().trimmed();
        return out;
    }
    BarMenus bar;
};

TEST_F(PlaceMenuTest, AFolderItsPathAndTheFoldersBesideIt) {
    PlaceMenuTestKVM::CreateDirMenu(At("A/B/C")); // found by name; the placeholder goes
    EXPECT_EQ(Texts(bar.place), PathTo(At("A/B")) + QStringList({MC::FoldersInSamePath(), Spaces(4) + "C", Spaces(4) + "D"}))
        << "no dot folder, no file";
    // Alt+Up sits on the folder that holds the item, here B for A/B/C.
    EXPECT_EQ(WithUpKey(bar.place), QStringList({"B"}));
    EXPECT_EQ(Checked(bar.place), QStringList({"C"}));
    EXPECT_EQ(PlaceMenuTestKVM::LastDir(), At("A/B/C"));

    const QList<QAction*> items = bar.place.actions();
    EXPECT_TRUE(items[0]->isEnabled()) << "the heading is not disabled";
    auto* computer = qobject_cast<FileMenuItem*>(items[1]);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->Tag(), FolderViewerMng::ViewerMng_Computerfolder());
    EXPECT_TRUE(computer->isVisible() && computer->isEnabled()) << "whether or not a folder is at its path";
}

TEST_F(PlaceMenuTest, APictureListsTheFoldersOfItsOwnFolder) {
    // For a file the path ends at its own folder C, and the list shows the folders within C.
    // Nothing is checked, as the picture itself is not among them.
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/B/C/picture.jpg"));
    EXPECT_EQ(Texts(bar.place), PathTo(At("A/B/C")) + QStringList({MC::FoldersInSamePath(), Spaces(4) + "Inner"}));
    EXPECT_EQ(WithUpKey(bar.place), QStringList({"C"}));
    EXPECT_TRUE(Checked(bar.place).isEmpty());
}

TEST_F(PlaceMenuTest, TheTopFolderTheComputerAndNothing) {
    // Nothing holds "/", so there is no folder to go up to and no list of neighbours.
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, FolderItem(QStringLiteral("/")));
    EXPECT_EQ(Texts(bar.place), QStringList({MC::Path(), Spaces(6) + MC::Computer()})) << "a volume's top folder";
    EXPECT_TRUE(WithUpKey(bar.place).isEmpty());

    PlaceMenuTestKVM::CreateDirMenu(&bar.place, FolderViewerMng::ViewerMng_Computerfolder());
    // The computer as the item itself is indented by 4, not by the 6 it has as a step of a path.
    EXPECT_EQ(Texts(bar.place), QStringList({MC::Path(), Spaces(4) + MC::Computer()}));

    PlaceMenuTestKVM::CreateDirMenu(&bar.place, FolderItem());
    EXPECT_TRUE(bar.place.actions().isEmpty());
    EXPECT_TRUE(PlaceMenuTestKVM::LastDir().IsNull());
    // Fills the menu again, so that the missing item below has entries to clear.
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/B/C"));
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/missing"));
    EXPECT_TRUE(bar.place.actions().isEmpty()) << "a missing item";
    EXPECT_TRUE(PlaceMenuTestKVM::LastDir().IsNull());
}

TEST_F(PlaceMenuTest, TheTrashWithTheMountedVolumes) {
    const QString disk = Home() + "/disk";
    QDir().mkpath(disk);
    // Two lines in the form of Linux mountinfo, where the fifth field is the mount point: "/" and
    // the disk folder.
    const QByteArray mounts = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                              "30 22 8:17 / " + QFile::encodeName(disk) + " rw shared:8 - vfat /dev/sdb1 rw\n";
    // The text is captured by value, because the source stays set until TearDown, after this
    // function's locals are gone.
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    const FolderItem trashFiles = KavioTrashPlaces::UserTrashFiles();
    // The trash folder must exist, since a missing item would leave the menu empty.
    QDir().mkpath(trashFiles.NativePath());
    const QString trashName = KavioTrashFolder::New()->DisplayName();

    PlaceMenuTestKVM::CreateDirMenu(&bar.place, trashFiles);
    QStringList volumes;
    for (const FolderItem& v : VolumeMng::Volumes()) volumes << Spaces(4) + VolumeMng::VolumeName(v);
    // Makes sure that both mounts were taken up; with no volumes the comparison below would prove
    // nothing about them.
    ASSERT_EQ(volumes.size(), 2);
    EXPECT_EQ(Texts(bar.place), QStringList({MC::Path(), Spaces(6) + MC::Computer(), Spaces(4) + trashName,
                                             MC::FoldersInSamePath()}) + volumes);
    // Going up from the trash leads to the computer, not to the folder that holds its files on
    // disk.
    EXPECT_EQ(WithUpKey(bar.place), QStringList({MC::Computer()}));
}

TEST_F(PlaceMenuTest, TheSameItemTwiceBuildsOnce) {
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/B/C"));
    const QList<QAction*> first = bar.place.actions();
    // Changes what a rebuild would list, so that keeping the old entries can be told from building
    // equal ones.
    MakeFolder("A/B/New");
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/B/C"));
    EXPECT_EQ(bar.place.actions(), first) << "the very same items, the new folder not yet listed";
    PlaceMenuTestKVM::CreateDirMenu(&bar.place, At("A/B/D"));
    EXPECT_EQ(Checked(bar.place), QStringList({"D"}));
    // Another item forces the rebuild, and the folder made meanwhile appears.
    EXPECT_TRUE(Texts(bar.place).contains(Spaces(4) + "New"));
}

} // namespace
} // namespace kavio
