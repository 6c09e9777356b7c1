// The folder window's menu pass: what each kind of folder, selection,
// clipboard, sort and history makes of the menu bar, what it leaves alone,
// and how it fails.
#include "MenuStateFixture.h"

#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "picture/edit/PicEditTask.h"
#include "platform/desktop/Trash.h"
#include "support/AsUser.h"
#include "support/DevLogCapture.h"
#include "support/MainThreadFsCalls.h"
#include "support/PermissionTree.h"
#include "support/SyslogCapture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <QtTest/QTest>
#include <sys/stat.h>
#include <thread>

namespace kavio::commands_test {
namespace {

// Runs the folder window's menu pass against the program's real menu bar and checks which items it
// switches, marks or renames, and which it leaves as they were. A typical test builds a folder
// under the test's home, opens a controller on it, selects files, gives the whole bar a known
// state with PresetAll, calls Pass and reads the items back. The preset carries half the proof:
// after an all-off preset an item that is on was switched on by the pass, and after an all-on
// preset an item that is off was switched off by it. The clipboard, the service hooks, the front
// window and the viewer manager are shared by the whole process, so what a test expects depends on
// what was set there before its pass.
class MenuStateTest : public MenuStateFixture {
protected:
    void SetUp() override {
        MenuStateFixture::SetUp();
        // The clipboard outlives a single test. A picture left on it would enable the paste items
        // in a test that never put one there.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        MenuStateFixture::TearDown();
    }
    // A controller on a folder of these files with those selected.
    ViewerInterfaceRef ViewerWith(const QString& rel, const QStringList& files, const QStringList& selected) {
        // The selection is made on the same folder object the controller shows, after the
        // controller exists, so the pass finds it there. An empty `selected` gives a controller
        // with nothing selected.
        const KavioFolderRef folder = MakeFolder(rel, files);
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, selected);
        return viewer;
    }
    static void RegisterServices() {
        ViewerOFIHooks::SetSlideshowHook([](const KavioFolderRef&) {});
        ViewerOFIHooks::SetIconMakerHook([](QWidget*, const std::vector<KavioFileRef>&) { return TaskRef(); });
        ViewerOFIHooks::SetInfoWindowHook([](bool) {});
    }
};

// An edit step as the repeat item keeps it.
class NamedEdit : public PicEditTask {
public:
    // The name becomes the task name, which the pass copies into the caption of MPicLastAction. An
    // empty name is a case of its own: the item then keeps its caption and stays off.
    explicit NamedEdit(const QString& name) { SetTaskName(name); }

protected:
    // Hands the picture back unchanged, because the menu tests use the step for its name and not
    // for its result.
    Picture RunPictureTask(const Picture& picture) override { return picture; }
};

// What the pass could change on one item. The defaulted comparison covers all four fields, so two
// lists of these are equal only if no item differs in any of them.
struct ItemState {
    bool enabled, checked, visible;
    QString caption;
    bool operator==(const ItemState&) const = default;
};

// Records the bar in the order of AllItems. Two snapshots are compared position by position, so
// they make sense only while the bar holds the same items.
QList<ItemState> Snapshot(const MenuBar& bar) {
    QList<ItemState> out;
    for (const MenuItem* item : bar.AllItems())
        out.append({item->isEnabled(), item->Checked(), item->isVisible(), item->Caption()});
    return out;
}

TEST_F(MenuStateTest, ANilControllerTouchesNothingAndLogsNothing) {
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("nil"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    int n = 0;
    // Mixes the states so that a blanket change in either direction would show. Counting from 0,
    // item 0 is enabled and checked, item 1 neither, items 2 and 4 enabled only, item 3 checked
    // only, item 5 neither, and then the pattern repeats.
    for (MenuItem* item : app.menu.AllItems()) {
        item->setEnabled(n % 2 == 0);
        item->SetChecked(n % 3 == 0);
        ++n;
    }
    const QList<ItemState> before = Snapshot(app.menu);
    test::DevLogCapture log;

    Pass(nullptr);
    EXPECT_TRUE(Snapshot(app.menu) == before);

    // The log shows its rows late: one row after both passes is the real one.
    Pass(viewer);
    // Shows that the snapshot does notice a working pass, without which the equality after the nil
    // pass would prove little.
    EXPECT_FALSE(Snapshot(app.menu) == before);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ViewerOFI|SetMenu")));
    EXPECT_EQ(log.CountOf(QStringLiteral("ViewerOFI|SetMenu")), 1);
}

TEST_F(MenuStateTest, TheSelectionDecidesTheItemsThatActOnIt) {
    RegisterServices();
    const ViewerInterfaceRef none = ViewerWith(QStringLiteral("none"), {QStringLiteral("a.jpg")}, {});
    // Everything starts on, so each item expected off must have been switched off by the pass. The
    // services are registered, so OptionCreateIcon goes off for want of a selection and not for
    // want of its service.
    PresetAll(true);
    Pass(none);
    EXPECT_EQ(NotInState(kNeedSelection, false), QStringList());
    EXPECT_EQ(NotInState({"FilePrintPic", "OptionCreateIcon", "FileRoot", "FileDelPick"}, false), QStringList());

    // Items the pass only ever switches on stay as they were.
    PresetAll(false);
    Pass(none);
    for (int64_t i = 0; i <= 7; ++i) EXPECT_FALSE(At("FileLabelItem", i).isEnabled()) << i;
    for (int64_t i = 0; i <= 2; ++i) EXPECT_FALSE(At("FileExchangeTo", i).isEnabled()) << i;
    EXPECT_EQ(NotInState(kPictureMenu, false), QStringList());
    // These need a folder with something in it, or just a window, but no selection: they come on
    // from an all-off bar although nothing is selected.
    EXPECT_EQ(NotInState({"FileNew", "FileClose", "FileAddTab", "FileInFinder", "FilePrintWin", "WindowSetDef",
                          "FileNewFolder", "EditSelectAll", "FileExportHTML", "SlideStart"},
                         true),
              QStringList());

    const ViewerInterfaceRef one = ViewerWith(QStringLiteral("one"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    // Starts from all off again, so what the single selected JPEG enables cannot be left over from
    // the earlier passes.
    PresetAll(false);
    Pass(one);
    EXPECT_EQ(NotInState(kNeedSelection, true), QStringList());
    EXPECT_EQ(NotInState(kPictureMenu, true), QStringList());
    EXPECT_EQ(NotInState({"FilePrintPic", "OptionCreateIcon", "FileExportPic"}, true), QStringList());
    for (int64_t i = 0; i <= 7; ++i) EXPECT_TRUE(At("FileLabelItem", i).isEnabled()) << i;
    for (int64_t i = 0; i <= 2; ++i) EXPECT_TRUE(At("FileExchangeTo", i).isEnabled()) << i;
    // No alias, no pick-up list.
    EXPECT_EQ(NotInState({"FileRoot", "FileDelPick", "ViewSortDir"}, false), QStringList());
    // The Location menu shows the folder, once its worker has read it.
    EXPECT_TRUE(test::WaitUntil([&] { return KavioViewersMng::LastDir().NativePath() == Home() + QStringLiteral("/one"); }));
}

TEST_F(MenuStateTest, AnAliasInTheSelectionCanBeShownInItsOwnFolder) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("al"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // The link is on disk before the controller opens the folder, and is selected by name further
    // down.
    ASSERT_TRUE(QFile::link(Home() + QStringLiteral("/al/a.txt"), Home() + QStringLiteral("/al/z-link")));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("b.txt")});
    PresetAll(true);
    Pass(viewer);
    EXPECT_FALSE(On("FileRoot"));
    // One alias among the selected files is enough, as b.txt beside it is an ordinary file. The
    // bar is not preset again: the pass before left FileRoot off, so finding it on is the work of
    // this one.
    Select(folder, {QStringLiteral("b.txt"), QStringLiteral("z-link")});
    Pass(viewer);
    EXPECT_TRUE(On("FileRoot"));
}

// Covers a folder deleted while its window is open. It is treated as having contents, so the sort,
// select-all, export and slideshow items come on, unlike in an empty folder. It is also treated as
// one that cannot be changed, so the items that make or remove things go off, and the lost file no
// longer counts as a selected picture.
TEST_F(MenuStateTest, AVanishedFolderCountsAsFullAndLocked) {
    RegisterServices();
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("gone"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    ASSERT_TRUE(QDir(Home() + QStringLiteral("/gone")).removeRecursively());
    // The window's look at its folder sees it gone: it shows nothing since.
    viewer->Folder()->Update();
    PresetAll(false);
    Pass(viewer);
    EXPECT_EQ(NotInState(kSortItems, true), QStringList());
    EXPECT_EQ(NotInState({"EditSelectAll", "FileExportHTML", "SlideStart"}, true), QStringList());
    // The items below are expected off, so this time they start on. The all-off preset above would
    // have hidden an item that the pass simply skipped.
    PresetAll(true);
    Pass(viewer);
    EXPECT_EQ(NotInState({"FileNewFolder", "FileTrash", "FileRoot", "FileDelPick", "FilePrintPic"}, false),
              QStringList());
    // The exchange and picture items are ones the pass switches on but does not switch off, so the
    // check that they are not offered has to start from off.
    PresetAll(false);
    Pass(viewer);
    EXPECT_FALSE(At("FileExchangeTo", 0).isEnabled());
    EXPECT_EQ(NotInState(kPictureMenu, false), QStringList());
    EXPECT_TRUE(KavioViewersMng::LastDir().IsNull()) << "the Location menu is not rebuilt";
}

TEST_F(MenuStateTest, PasteFollowsTheClipboardAndPickupListsRefusePasteSpecial) {
    MakeDir(QStringLiteral("src"), {QStringLiteral("a.jpg")});
    MakeDir(QStringLiteral("lists"));
    const auto list = KavioPickUpFolder::New(FolderItem(Home() + QStringLiteral("/lists/l.pickup")));
    // The list lives in its own folder and refers to a file in another, so its entry is not an
    // item of the folder that holds the list.
    list->MoveFInto({FolderItem(Home() + QStringLiteral("/src/a.jpg"))});
    const ViewerInterfaceRef pickup = ViewerOn(list);
    list->SelectAll();
    const ViewerInterfaceRef plain = ViewerWith(QStringLiteral("plain"), {QStringLiteral("b.txt")}, {});

    struct Case {
        const char* label;
        ViewerInterfaceRef viewer;
        bool picture;
        bool paste, pasteSpecial;
    };
    // Picture and text rows alternate for both kinds of folder. EditPaste follows the clipboard
    // alone, while EditPasteSpecial also needs a folder that is not a pick-up list.
    const Case cases[] = {
        {"folder, picture on the clipboard", plain, true, true, true},
        {"folder, no picture", plain, false, false, false},
        {"pick-up list, picture on the clipboard", pickup, true, true, false},
        {"pick-up list, no picture", pickup, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.picture) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QGuiApplication::clipboard()->setImage(image);
        } else {
            // Setting text replaces the whole clipboard content, so the picture of the row before
            // is gone and a row without a picture really has none.
            QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
        }
        // Presets the opposite of the expected EditPaste, so the pass has to change it in each
        // row. For EditPasteSpecial the two pick-up rows complete each other: with a picture it
        // starts off and must not come on, without one it starts on and must go off.
        PresetAll(!c.paste);
        Pass(c.viewer);
        EXPECT_EQ(On("EditPaste"), c.paste);
        EXPECT_EQ(On("EditPasteSpecial"), c.pasteSpecial);
    }
    // The pick-up list's own items.
    PresetAll(false);
    // The list's entries are still all selected from above, which FileRoot and FileDelPick depend
    // on. ViewSortDir comes on for a pick-up list, while in a filled plain folder it stays off.
    Pass(pickup);
    EXPECT_EQ(NotInState({"FileRoot", "FileDelPick", "ViewSortDir"}, true), QStringList());
}

TEST_F(MenuStateTest, AnEmptyFolderLeavesTheSortItemsAlone) {
    RegisterServices();
    const ViewerInterfaceRef viewer = ViewerOn(MakeFolder(QStringLiteral("empty")));
    // Both presets are needed to show that an item is left alone: with one of them, an item set to
    // that same value by the pass would look untouched.
    for (bool preset : {false, true}) {
        SCOPED_TRACE(preset ? "all on before" : "all off before");
        PresetAll(preset, true);
        Pass(viewer);
        for (const char* name : kSortItems) {
            EXPECT_EQ(At(name).isEnabled(), preset) << name;
            EXPECT_TRUE(At(name).Checked()) << name;
        }
        EXPECT_EQ(On("ViewSortDir"), preset);
        // Both marks at once is a state the pass does not produce for a folder with contents,
        // where one of the two is the opposite of the other. Finding both still set shows that
        // neither was written.
        EXPECT_TRUE(At("ViewSortSmall").Checked() && At("ViewSortBig").Checked());
        // Off under both presets although the slideshow service is registered, so it is the empty
        // folder that decides.
        EXPECT_EQ(NotInState({"EditSelectAll", "FileExportHTML", "SlideStart"}, false), QStringList());
    }
}

TEST_F(MenuStateTest, SortOrderAndKeyGiveTheCheckMarks) {
    using Key = ViewerStatus::SortKeyType;
    using Order = ViewerStatus::SortOrderType;
    // One sort setting and the marks it must give. `small` is the expected mark of ViewSortSmall,
    // and ViewSortBig must be its opposite; `checkedKey` names the one key item that carries a
    // mark.
    struct Case {
        const char* label;
        Order order;
        Key key;
        bool small;
        const char* checkedKey; // nullptr: none
    };
    // Key and order are judged apart. Descending by size marks ViewSortBig and ViewSortSize;
    // Order(7) is neither ascending nor descending, so it too marks ViewSortBig, while its valid
    // key still marks ViewSortName. Key(3) and Key::None leave all eight key items without a mark.
    const Case cases[] = {
        {"stored 0 counts as ascending", Order::None, Key::Name, true, "ViewSortName"},
        {"ascending by extension", Order::Asc, Key::Ext, true, "ViewSortExt"},
        {"descending by size", Order::Desc, Key::Size, false, "ViewSortSize"},
        {"creation date", Order::Desc, Key::CDate, false, "ViewSortCDate"},
        {"modification date", Order::Asc, Key::ModfDate, true, "ViewSortModfDate"},
        {"location", Order::Asc, Key::Dir, true, "ViewSortDir"},
        {"label", Order::Asc, Key::Label, true, "ViewSortLabel"},
        {"shuffle", Order::Asc, Key::Rnd, true, "ViewSortRnd"},
        {"a key outside the eight", Order::Asc, Key(3), true, nullptr},
        {"the folder's own key", Order::Asc, Key::None, true, nullptr},
        {"an order outside the two is the reverse", Order(7), Key::Name, false, "ViewSortName"},
    };
    const ViewerInterfaceRef viewer = ViewerWith(QStringLiteral("sort"), {QStringLiteral("a.txt")}, {});
    // The sort setting belongs to the tab, not to the window's status, so the cases are written
    // into the current tab's object, where the pass reads them.
    const ViewerStatusRef tab = viewer->Status()->GetStatus();
    for (const Case& c : cases) {
        // From an unchecked bar the right mark must be set; from a fully checked one the seven
        // others must be cleared. Together the two rounds show that the pass writes each mark and
        // does not just add one.
        for (bool preset : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (preset ? ", all checked before" : ", none checked before"));
            tab->SortOrder = c.order;
            tab->SortKey = c.key;
            PresetAll(false, preset);
            Pass(viewer);
            EXPECT_EQ(At("ViewSortSmall").Checked(), c.small);
            EXPECT_EQ(At("ViewSortBig").Checked(), !c.small);
            for (const char* name : {"ViewSortCDate", "ViewSortDir", "ViewSortExt", "ViewSortLabel",
                                     "ViewSortModfDate", "ViewSortName", "ViewSortRnd", "ViewSortSize"}) {
                // A null `checkedKey` makes the expectation false for each name, which is how the
                // rows without a mark are checked.
                EXPECT_EQ(At(name).Checked(), c.checkedKey && qstrcmp(name, c.checkedKey) == 0) << name;
            }
        }
    }
}

TEST_F(MenuStateTest, SevenTypePicturesOpenThePictureMenuOtherPicturesOnlyConversion) {
    // `anyImage` is for items that accept any picture, such as FilePrintPic and the exchange
    // items. `editable` is for the picture menu, which needs one of the seven types.
    struct Case {
        const char* label;
        QStringList selected;
        bool anyImage, editable;
    };
    // One fitting file anywhere in the selection is enough. The GIF alone opens conversion but not
    // the picture menu; adding p.PNG opens both, which also shows that the case of the extension
    // does not matter; the TIFF counts although a text file is selected with it.
    const Case cases[] = {
        {"a JPEG first, then no pictures", {QStringLiteral("a.jpg"), QStringLiteral("n.txt")}, true, true},
        {"a GIF only", {QStringLiteral("g.gif")}, true, false},
        {"a GIF, then a PNG", {QStringLiteral("g.gif"), QStringLiteral("p.PNG")}, true, true},
        {"text, then a TIFF", {QStringLiteral("n.txt"), QStringLiteral("t.tif")}, true, true},
        {"no pictures", {QStringLiteral("n.txt")}, false, false},
    };
    const KavioFolderRef folder =
        MakeFolder(QStringLiteral("img"), {QStringLiteral("a.jpg"), QStringLiteral("g.gif"), QStringLiteral("n.txt"),
                                           QStringLiteral("p.PNG"), QStringLiteral("t.tif")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Select(folder, c.selected);
        PresetAll(false);
        Pass(viewer);
        for (int64_t i = 0; i <= 2; ++i) EXPECT_EQ(At("FileExchangeTo", i).isEnabled(), c.anyImage) << i;
        EXPECT_EQ(On("FilePrintPic"), c.anyImage);
        EXPECT_EQ(NotInState(kPictureMenu, c.editable), QStringList());
    }
}

TEST_F(MenuStateTest, ALockedFolderRefusesNewFoldersAndTrashButDuplicates) {
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("ro"), {QStringLiteral("a.txt")}, {QStringLiteral("a.txt")});
    const QByteArray path = QFile::encodeName(Home() + QStringLiteral("/ro"));
    // Mode 0555 leaves the folder readable but takes away the right to add or remove entries. The
    // file itself keeps its mode, so what goes off is due to the folder.
    ASSERT_EQ(chmod(path.constData(), 0555), 0);
    viewer->Update(); // as the window's watch does: the folder's facts are read again
    PresetAll(true);
    Pass(viewer);
    // The permission comes back right after the pass, before the results are read, so that the
    // test's folders can be removed again whatever the expectations say.
    chmod(path.constData(), 0755);
    EXPECT_FALSE(On("FileTrash"));
    EXPECT_FALSE(On("FileNewFolder"));
    EXPECT_TRUE(On("FileDuplicate"));
}

// A home folder lies in a folder that only root may change (/home), as the
// top of a mounted disk does: what is made or removed in the folder shown
// needs that folder's permission, not its parent's.
TEST_F(MenuStateTest, AFolderInALockedFolderStillMakesAndTrashesItsItems) {
    const ViewerInterfaceRef viewer = ViewerWith(QStringLiteral("users/me"), {QStringLiteral("a.txt")},
                                                 {QStringLiteral("a.txt")});
    const QByteArray parent = QFile::encodeName(Home() + QStringLiteral("/users"));
    // Locks the parent only after the folder and its file exist, since making `me` needs write
    // permission in `users`. The folder shown keeps its own permission.
    ASSERT_EQ(chmod(parent.constData(), 0555), 0);
    viewer->Update();
    // All off, so the items expected on below must have been allowed by the pass.
    PresetAll(false);
    Pass(viewer);
    chmod(parent.constData(), 0755);
    EXPECT_TRUE(On("FileNewFolder"));
    EXPECT_TRUE(On("FileTrash"));
    for (int64_t i = 0; i <= 7; ++i) EXPECT_TRUE(At("FileLabelItem", i).isEnabled()) << i;
}

// What the pass weighs for the user who runs the program, from the facts the
// folders' listings hold: the sticky rule, another user's file in the user's
// own folder, a folder only root may change. The same folders as root
// allow everything.
TEST_F(MenuStateTest, ThePassWeighsWhatTheSystemAllowsTheUser) {
    // Builds files that belong to several users. Where the system does not let the test do that,
    // the test is skipped rather than failed.
    test::PermissionTree tree;
    if (!tree.Ready()) GTEST_SKIP() << tree.Why().toStdString();
    // The sticky bit in 01777 lets anyone add entries, but an entry may be removed only by its
    // owner, the folder's owner or root.
    tree.Folder(QStringLiteral("shared"), 01777);
    tree.File(QStringLiteral("shared/roots.jpg"), 0666);
    tree.File(QStringLiteral("shared/mine.jpg"), 0644, test::kTestUid, test::kTestGid);
    tree.Folder(QStringLiteral("home"), 0755);
    tree.Folder(QStringLiteral("home/me"), 0755, test::kTestUid, test::kTestGid);
    // The opposite mix of the shared folder: the folder is the user's but the file is another's
    // and not writable for the user. The user may therefore remove it but not label it.
    tree.File(QStringLiteral("home/me/given.jpg"), 0644, test::kOtherUid, test::kOtherGid);
    ASSERT_TRUE(tree.Ready());
    const ItemPermissions::Who me{test::kTestUid, test::kTestGid, {test::kTestGid}};
    const ItemPermissions::Who root{0, 0, {}};
    // The three answers are independent. For the user, shared/roots.jpg can be labelled because
    // its mode 0666 lets anyone write it, yet the sticky folder keeps it out of the trash. home/me
    // can be labelled by its owner, but neither trashed nor joined by a new item, because `home`
    // is not the user's to change.
    const struct Case {
        const char* folder;
        const char* selected;
        const ItemPermissions::Who& who;
        bool make, trash, label;
    } cases[] = {
        {"shared", "roots.jpg", me, true, false, true},
        {"shared", "mine.jpg", me, true, true, true},
        {"shared", "roots.jpg", root, true, true, true},
        {"home/me", "given.jpg", me, true, true, false},
        {"home/me", "given.jpg", root, true, true, true},
        {"home", "me", me, false, false, true},
        {"home", "me", root, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.selected + (c.who.uid ? " as the user" : " as root"));
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(tree.Item(QString::fromUtf8(c.folder)));
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, {QString::fromUtf8(c.selected)});
        // Asks for the facts directly with a given user instead of running the pass, so both users
        // can be judged in one process and the bar needs no preset.
        const ViewerOFIMenuFacts::Facts f = ViewerOFIMenuFacts::Read(*viewer, c.who);
        EXPECT_EQ(f.mayMakeItems, c.make);
        EXPECT_EQ(f.trashable, c.trash);
        EXPECT_EQ(f.labelable, c.label);
    }
}

// The Trash window offers only what keeps each item with its own entry:
// its items do not go to the trash again, and nothing is made there that
// would have no entry (a new folder, a copy, a converted, pasted or edited
// picture, a web page of the Trash's pictures). What reads, shows, names or
// exports them elsewhere stays. A plain folder
// with the same selection and clipboard offers every one of them.
TEST_F(MenuStateTest, TheTrashOffersOnlyWhatKeepsEachItemWithItsEntry) {
    RegisterServices();
    const KavioFolderRef pics = MakeFolder(QStringLiteral("pics"), {QStringLiteral("a.jpg")});
    // Puts a real item in the Trash, so the Trash window has an entry of its own to select by the
    // same name.
    ASSERT_EQ(desktop::MoveToTrash(pics->TrueFolderItem().Child(QStringLiteral("a.jpg"))).error, 0);
    const KavioFolderRef trash = KavioTrashFolder::New();
    const ViewerInterfaceRef inTrash = ViewerOn(trash);
    Select(trash, {QStringLiteral("a.jpg")});
    const ViewerInterfaceRef plain =
        ViewerWith(QStringLiteral("plain"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // With a picture on the clipboard a plain folder offers both paste items, so their being off
    // in the Trash comes from the Trash.
    QGuiApplication::clipboard()->setImage(image);

    // `inTrash` is the state expected in the Trash window. In the plain folder each row is
    // expected on.
    const struct {
        const char* name;
        int64_t index; // -1: the item itself
        bool inTrash;
    } rows[] = {
        {"FileTrash", -1, false},      {"FileNewFolder", -1, false},   {"FileDuplicate", -1, false},
        {"FileExchangeTo", 0, false},  {"FileExchangeTo", 1, false},   {"FileExchangeTo", 2, false},
        {"FileExportHTML", -1, false},
        {"EditPaste", -1, false},      {"EditPasteSpecial", -1, false}, {"MPicTurnR", -1, false},
        {"MPicResize", -1, false},     {"MPicCIGaussianBlur", -1, false}, {"MPicColorHSV", -1, false},
        {"FileOpen", -1, true},        {"FileQuickLook", -1, true},    {"FileInFinder", -1, true},
        {"FileAddtoFavorite", -1, true}, {"FileExportPic", -1, true},  {"FilePrintPic", -1, true},
        {"FileLabelItem", 2, true},    {"EditCopy", -1, true},         {"OptionRenamer", -1, true},
        {"MOptionOpenWith", -1, true},
    };
    // The plain round is the control: the same name, clipboard and services enable every row
    // there, so an item off in the first round is off because of the Trash.
    for (const bool inTheTrash : {true, false}) {
        SCOPED_TRACE(inTheTrash ? "in the Trash" : "in a plain folder");
        PresetAll(false);
        Pass(inTheTrash ? inTrash : plain);
        for (const auto& row : rows) {
            // The index picks one item of a group that shares a name; -1 looks up the item by its
            // name alone.
            const MenuItem& item = row.index < 0 ? At(row.name) : At(row.name, row.index);
            EXPECT_EQ(item.isEnabled(), inTheTrash ? row.inTrash : true) << row.name << " " << row.index;
        }
    }
    // Every item of the picture menu follows the same rule.
    PresetAll(false);
    Pass(inTrash);
    EXPECT_EQ(NotInState(kPictureMenu, false), QStringList());
}

TEST_F(MenuStateTest, TheRepeatItemIsNamedAfterItsEditStep) {
    struct Case {
        const char* label;
        Variant tag;
        bool changed;
    };
    // The first three rows must leave both caption and state alone: an empty tag, an object that
    // is not an edit step, and a step with nothing to show. Only the last has a name to put in the
    // menu.
    const Case cases[] = {
        {"no tag", Variant(), false},
        {"not an edit step", Variant(Dictionary::Create()), false},
        {"an edit step without a name", Variant(std::make_shared<NamedEdit>(QString())), false},
        {"a named edit step", Variant(std::make_shared<NamedEdit>(QStringLiteral("時計回りに回転"))), true},
    };
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("last"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    MenuItem& item = At("MPicLastAction");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        item.Tag = c.tag;
        // Restores the neutral caption in each round, so a caption written for one row cannot pass
        // for the result of the next.
        item.SetCaption(QStringLiteral("直前の操作"));
        PresetAll(false);
        Pass(viewer);
        EXPECT_EQ(item.Caption(), c.changed ? QStringLiteral("時計回りに回転") : QStringLiteral("直前の操作"));
        EXPECT_EQ(item.isEnabled(), c.changed);
    }
    // Without a seven-type picture selected the item is not looked at.
    Select(viewer->Folder(), {});
    item.SetCaption(QStringLiteral("直前の操作"));
    PresetAll(false);
    Pass(viewer);
    EXPECT_EQ(item.Caption(), QStringLiteral("直前の操作"));
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(MenuStateTest, AFailingLookupIsLoggedAndLeavesTheLaterItems) {
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("fail"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    // Takes one item out of the bar, so the pass's own lookup of EditCopy fails partway through
    // its rows.
    delete &At("EditCopy");
    PresetAll(false);
    test::SyslogCapture log;
    EXPECT_NO_THROW(Pass(viewer));
    // One log row for one failure: the pass ends at the missing item, and the exception does not
    // reach the caller.
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=ViewerOFI,msg=SetMenuEnable")), 1);
    // Rows before the missing item ran, rows after it did not.
    EXPECT_EQ(NotInState({"FileOpen", "FileNew", "FilePrintPic"}, true), QStringList());
    // Off here means not reached. With this selection EditSelectAll and EditSelectNone would
    // otherwise have come on.
    EXPECT_EQ(NotInState({"EditSelectAll", "EditSelectNone", "ViewGoHome", "SlideStart", "WindowSetDef"}, false),
              QStringList());
}

TEST_F(MenuStateTest, ItemsWithoutTheirCommandOrServiceStayOff) {
    const ViewerInterfaceRef viewer =
        ViewerWith(QStringLiteral("serve"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    // Commands bound, services missing.
    PresetAll(false);
    // SetUp has bound every named command, so the services are all that is lacking here.
    Pass(viewer);
    EXPECT_EQ(NotInState({"SlideStart", "OptionCreateIcon", "FileInfo"}, false), QStringList());
    RegisterServices();
    // No new preset is needed: the three items were just seen off, so the hooks are what turns
    // them on.
    Pass(viewer);
    EXPECT_EQ(NotInState({"SlideStart", "OptionCreateIcon", "FileInfo"}, true), QStringList());
    // No command bound at all.
    ServeNothing();
    // The pass before left many items on, so they are switched off first. After that, staying off
    // means that no command was found for them.
    PresetAll(false);
    Pass(viewer);
    EXPECT_EQ(NotInState({"FileNew", "FileOpen", "EditCopy", "ViewGoHome", "SlideStart", "MPicRefH"}, false),
              QStringList());
}

TEST_F(MenuStateTest, CaptionsHistoryAndCropFollowTheWindow) {
    const ViewerInterfaceRef viewer = ViewerWith(QStringLiteral("h1"), {QStringLiteral("a.jpg")}, {QStringLiteral("a.jpg")});
    const ViewerWindowStatusRef window = viewer->Status();
    // The captions name what a click will do, so a visible sidebar offers to hide it and a hidden
    // toolbar offers to show it.
    window->SidebarVisible = true;
    window->ToolbarVisible = false;
    for (bool preset : {false, true}) {
        PresetAll(preset);
        Pass(viewer);
        EXPECT_EQ(At("ViewSidebar").Caption(), QStringLiteral("サイドバーを隠す"));
        EXPECT_EQ(At("ViewToolbar").Caption(), QStringLiteral("ツールバーを表示"));
        EXPECT_EQ(On("ViewToolbar"), preset) << "its enabled state is not the pass's";
        EXPECT_TRUE(On("ViewSidebar"));
        // The window has shown one folder, so there is nowhere to go in either direction. MPicClop
        // is off although a JPEG is selected, because the tab is not in single view.
        EXPECT_FALSE(On("ViewBack"));
        EXPECT_FALSE(On("ViewPrev"));
        EXPECT_FALSE(On("MPicClop"));
    }
    window->SidebarVisible = false;
    window->ToolbarVisible = true;
    // Opening a second folder puts h1 behind h2 in the history. Folder() now returns h2, so the
    // selection has to be made again there.
    viewer->Open(MakeFolder(QStringLiteral("h2"), {QStringLiteral("b.jpg")}));
    Select(viewer->Folder(), {QStringLiteral("b.jpg")});
    viewer->Status()->GetStatus()->SingleView = true;
    Pass(viewer);
    EXPECT_EQ(At("ViewSidebar").Caption(), QStringLiteral("サイドバーを表示"));
    EXPECT_EQ(At("ViewToolbar").Caption(), QStringLiteral("ツールバーを隠す"));
    EXPECT_TRUE(On("ViewBack"));
    EXPECT_FALSE(On("ViewPrev"));
    EXPECT_TRUE(On("MPicClop"));
    // Going back makes h1 the current folder with h2 ahead of it, so the two items trade states:
    // ViewPrev is the one that leads forward again.
    viewer->History_Back();
    Pass(viewer);
    EXPECT_FALSE(On("ViewBack"));
    EXPECT_TRUE(On("ViewPrev"));
}

// The enabling pass runs at every selection change: it asks the folder's
// disk nothing on the main thread. The Place menu and the Open With
// applications are read on workers and come when they answer.
TEST_F(MenuStateTest, TheEnablingPassAsksTheFoldersDiskNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    MakeDir(QStringLiteral("quiet"));
    // The link is made before its target a.txt exists, which a symbolic link allows; MakeFolder
    // adds the file right after.
    ASSERT_TRUE(QFile::link(Home() + QStringLiteral("/quiet/a.txt"), Home() + QStringLiteral("/quiet/link")));
    const KavioFolderRef folder =
        MakeFolder(QStringLiteral("quiet"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    MakeDir(QStringLiteral("quiet/inner"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // A call counts against the pass when its path begins with this text. `rfind(root, 0)` gives 0
    // exactly then, so file access elsewhere is not held against it.
    const std::string root = (Home() + QStringLiteral("/quiet")).toStdString();
    for (const QStringList& selection :
         {QStringList{QStringLiteral("a.txt")}, QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")},
          QStringList{QStringLiteral("link")}}) {
        Select(folder, selection);
        // Only the pass is recorded. Making the selection stays outside, so its own work cannot be
        // taken for the pass's.
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { Pass(viewer); });
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    }
    // The link standing for its target (as a pick-up entry does), its
    // target found on a worker; selected anew, it is weighed anew.
    Select(folder, {QStringLiteral("a.txt")});
    Pass(viewer);
    bool standing = false;
    // Contents are numbered from 1, so the loop runs up to and including Count(). An entry that
    // comes back null is passed over.
    for (int i = 1; i <= folder->Count(); ++i)
        if (const KavioFileRef file = folder->GetContentsAtNum(i);
            file && file->LastKnownTrueItem().Name() == QStringLiteral("link")) {
            file->ShouldResolveAlias = true;
            // The link is resolved on another thread and joined at once: the answer is there
            // before the pass, and the main thread has not touched the disk for it.
            std::thread([file] { file->Update(); }).join();
            standing = true;
        }
    // Without this, a link missing from the listing would leave the rest of the test checking an
    // ordinary selection.
    ASSERT_TRUE(standing);
    Select(folder, {QStringLiteral("link")});
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { Pass(viewer); });
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    // The folder shown arrives from a worker after the pass has returned, so the test has to wait
    // for it.
    EXPECT_TRUE(test::WaitUntil([&] { return KavioViewersMng::LastDir().NativePath() == Home() + QStringLiteral("/quiet"); }));
    EXPECT_TRUE(On("MOptionOpenWith"));
}

TEST_F(MenuStateTest, TheOpenWithMenuIsRefilledOnlyWhenTheSelectionChanges) {
    const KavioFolderRef folder =
        MakeFolder(QStringLiteral("ow"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt")});
    Pass(viewer);
    QMenu* submenu = At("MOptionOpenWith").Submenu();
    ASSERT_NE(submenu, nullptr);
    // A foreign entry serves as the probe: refilling the submenu drops it, leaving the submenu
    // alone keeps it.
    QAction* marker = submenu->addAction(QStringLiteral("marker"));
    // A refill may delete the marker, and the QPointer then turns null, so the last check does not
    // use a dangling pointer. Deleted or merely taken out of the submenu both count as refilled.
    const QPointer<QAction> watch(marker);

    Pass(viewer);
    EXPECT_TRUE(submenu->actions().contains(marker)) << "same selection: not refilled";
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    Pass(viewer);
    EXPECT_FALSE(watch && submenu->actions().contains(watch.data())) << "another selection: refilled";
    EXPECT_TRUE(On("MOptionOpenWith"));
}

TEST_F(MenuStateTest, BackShortcutFiresOnlyWhenThePassEnabledIt) {
    QMainWindow window;
    // Qt delivers a shortcut to the active window, so the bar has to be in a window that is shown
    // and active.
    ASSERT_TRUE(test::ShowInActiveWindow(app.menu, window));
    // Replaces the source set in SetUp, whose widget is not the window that gets the key. Handlers
    // and enabler are therefore bound to this window below.
    Menus::SetFrontWindowSource([&] { return &window; });
    const ViewerInterfaceRef viewer = ViewerWith(QStringLiteral("k1"), {QStringLiteral("a.txt")}, {});
    int backs = 0;
    MenuWindow* share = MenuWindow::For(&window);
    share->Handlers.Add(QStringLiteral("ViewBack"), [&] {
        ++backs;
        return true;
    });
    // The test does not call the pass itself; it hangs it on the window as its enabler, so the key
    // press has to bring it about. The lambda holds its own reference to the controller.
    share->Enabler = [viewer] { OFI::ViewerOFI_SetMenu(viewer); };

    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(backs, 0) << "one folder in the history: nothing to go back to";
    // Now k1 lies behind k2. No pass is run by hand after this, so the item must be enabled in
    // time for the next key press.
    viewer->Open(MakeFolder(QStringLiteral("k2")));
    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    // The handler counts and does not go back, so one more call means that the second key press
    // fired exactly once and the first not at all.
    EXPECT_EQ(backs, 1);
}

} // namespace
} // namespace kavio::commands_test
