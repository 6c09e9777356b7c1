// The grid's context menu: the entries for each situation, entry by entry,
// and the commands the chosen entries run. Commands are recorded fakes.
#include "folderview/tabs/FolderViewerItemContext.h"

#include "core/input/KeyState.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/desktop/Trash.h"
#include "platform/files/FileAction.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"
#include "viewers/ViewerCommandHooks.h"
#include "viewers/ViewerFakes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace kavio {
namespace {

namespace Ctx = FolderViewerItemContext;
namespace Cmd = ViewerCommandHooks;
using Cmd::ViewerCommand;

// A controller over a folder whose selection and history the test sets.
class MenuViewer : public viewer_test::FakeViewer {
public:
    // Must be set before the menu code sees this viewer: Selection, Update and SelectAtNum use it
    // without a null check. The tests set it through Folder() or assign it directly.
    KavioFolderRef folder;
    bool back = false;
    bool forward = false;
    // The history steps move nothing. They are only counted, so a test can tell one step from two
    // and back from forward.
    int backs = 0, forwards = 0;
    std::vector<std::tuple<int64_t, bool, bool>> selects;

    KavioFolderRef Folder() override { return folder; }
    KFListRef Selection() override { return folder->Selection(); }
    // Both flags leave through the reference parameters. A test that sets back to true gets a Back
    // entry in the next menu it builds.
    void History_Enable(bool& b, bool& f) const override { b = back, f = forward; }
    // The comma counts the step first and then answers true, so the caller takes it as done.
    bool History_Back() override { return ++backs, true; }
    bool History_Prev() override { return ++forwards, true; }
    bool Update() override { return folder->Update(); }
    // Notes the request as it came, then leaves item n as the single selected one. The extend flag
    // is recorded but has no effect on the selection.
    bool SelectAtNum(int64_t n, bool extend, bool focus) override {
        selects.emplace_back(n, extend, focus);
        folder->SelectNone();
        folder->SetSelect(int(n), true);
        return true;
    }
};

// What the command hooks were asked, as text ("TrashAll", "ExchangeTo PNGf").
class ItemContextTest : public ::testing::Test {
protected:
    // Puts a recorder behind the commands the entries lead to, so choosing an entry leaves a line
    // of text in ran instead of doing the work. The recorders hold a pointer to this fixture,
    // which is why TearDown has to take them out again.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        test::ResetViewerState();
        keys = std::make_shared<ScriptedKeyState>();
        viewer = std::make_shared<MenuViewer>();
        const std::pair<ViewerCommand, const char*> named[] = {
            {ViewerCommand::TrashAll, "TrashAll"},
            {ViewerCommand::DelFromPickup, "DelFromPickup"},
            {ViewerCommand::Duplicate, "Duplicate"},
            {ViewerCommand::CopyFirstImgToClipboard, "CopyFirstImgToClipboard"},
            {ViewerCommand::ShowInFinder, "ShowInFinder"},
            {ViewerCommand::ShowRoot, "ShowRoot"},
            {ViewerCommand::PrintKavioFolder, "PrintKavioFolder"},
            {ViewerCommand::PrintSelection, "PrintSelection"}};
        for (const auto& [command, name] : named) {
            const QString text = QString::fromLatin1(name);
            // The text is captured by value because the loop's variables end with each pass.
            // commandAnswer is read through the fixture at the time of the call, so a test can
            // still change the answer after SetUp.
            Cmd::SetViewerHook(command, [this, text](const ViewerRef&) {
                ran.push_back(text);
                return commandAnswer;
            });
        }
        Cmd::SetOpenHook([this](const ViewerRef&, bool tab) { ran.push_back(tab ? "Open tab" : "Open"); });
        Cmd::SetEditNameHook([this](const ViewerRef&, const KavioFileRef& f, const QString&) {
            ran.push_back("EditName " + f->DisplayName());
        });
        // This hook, like the paste and create-folder ones, answers true whatever commandAnswer
        // says; that switch reaches just the ViewerCommand hooks above.
        Cmd::SetExchangeToHook([this](const ViewerRef&, const QString& format) {
            ran.push_back("ExchangeTo " + format);
            return true;
        });
        Cmd::SetCopyInfoHook([this](const ViewerRef&, KavioFolderMng::KavioFolderSortKey key) {
            // The sort key is kept as its number, so a copied path shows up as "CopyInfo 9" and a
            // copied file name as "CopyInfo 1".
            ran.push_back(QStringLiteral("CopyInfo %1").arg(int(key)));
        });
        Cmd::SetPasteImgHook([this](const ViewerRef&, bool special) {
            ran.push_back(special ? "PasteImg special" : "PasteImg");
            return true;
        });
        Cmd::SetCreateFolderHook([this](const ViewerRef&, const QString& name) {
            ran.push_back("CreateFolder " + name);
            return true;
        });
        // The clipboard belongs to the whole process. An image left there by an earlier test would
        // add the two paste entries to menus that are compared entry by entry.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // Walks the enum by number from QuickLook to PrintSelection, both included, so it also
        // clears commands SetUp did not hook. A hooked command whose value lay outside this range
        // would keep a recorder pointing to a destroyed fixture.
        for (int c = int(ViewerCommand::QuickLook); c <= int(ViewerCommand::PrintSelection); ++c)
            Cmd::SetViewerHook(ViewerCommand(c), nullptr);
        Cmd::SetOpenHook(nullptr);
        Cmd::SetEditNameHook(nullptr);
        Cmd::SetExchangeToHook(nullptr);
        Cmd::SetCopyInfoHook(nullptr);
        Cmd::SetPasteImgHook(nullptr);
        Cmd::SetCreateFolderHook(nullptr);
        // A filler may capture a test's local variables by reference, so it must not outlive that
        // test.
        Ctx::SetOpenWithFiller(nullptr);
        QGuiApplication::clipboard()->clear();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // A folder "f" holding the named entries: a name ending in "/" is a
    // folder, "->x" a link to x, anything else a file.
    void Folder(const QStringList& entries) {
        // mkpath accepts a folder that is already there, so a second call in the same test adds to
        // "f" and keeps what it still holds.
        QDir().mkpath(Path("f"));
        for (const QString& e : entries) {
            // The slash is looked for first, then the arrow. "link->t.txt" is split at the arrow
            // into the name "link" and the target "t.txt", and the link gets the target's full
            // path inside "f".
            if (e.endsWith('/')) QDir().mkpath(Path("f/" + e));
            else if (e.contains("->")) QFile::link(Path("f/" + e.section("->", 1)), Path("f/" + e.section("->", 0, 0)));
            else test::WriteAll(Path("f/" + e));
        }
        viewer->folder = KavioFolder::New(FolderItem(Path("f")), nullptr, true);
        viewer->folder->Count();
    }
    void Select(const QStringList& names) {
        // Replaces the selection rather than adding to it, so an empty list selects nothing. Names
        // are turned into item numbers first, because SetSelect works by number, with 1 for the
        // first item.
        viewer->folder->SelectNone();
        for (const QString& n : names) viewer->folder->SetSelect(viewer->folder->GetItemNum(n, 0), true);
    }

    // The menu as captions; "-" for a separator, "[caption]" for a submenu.
    QStringList Captions() {
        // Each call replaces the previous menu and destroys its actions, so a QAction pointer got
        // from menu or Entry() is valid only until the next Captions() or Run().
        menu = std::make_unique<QMenu>();
        Ctx::CreateMenu(menu.get(), viewer, keys);
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? "[" + a->text() + "]" : a->text());
        return out;
    }
    QAction* Entry(Ctx::Command command) {
        // Searches the menu that Captions() built last and gives null when the command is not
        // offered there. It compares the command an action carries, not its caption, so it works
        // in any language.
        for (QAction* a : menu->actions())
            if (Ctx::CommandOf(a) == int(command)) return a;
        return nullptr;
    }
    // Builds the menu anew before looking for the entry, so selection, clipboard, history and
    // modifier keys count as they are at this moment. If the entry is missing, the assertion
    // records a failure and leaves Run alone; the calling test goes on.
    void Run(Ctx::Command command) {
        Captions();
        QAction* a = Entry(command);
        ASSERT_TRUE(a) << int(command);
        Ctx::DoAction(a, viewer);
    }

    // The captions are put together from the message templates at each call instead of being
    // stored, so they follow a language change in the middle of a test.
    static QString CopyFileName() { return MC::FillMsg(MC::CopyX(), MC::FileName()); }
    static QString Convert(const char* f) { return MC::FillMsg(MC::ExchangeTo_Format_r(), QString::fromLatin1(f)); }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedKeyState> keys;
    std::shared_ptr<MenuViewer> viewer;
    std::unique_ptr<QMenu> menu;
    QStringList ran;
    // What the ViewerCommand recorders return. False plays a command that did not act, which
    // DoActionRunsTheEntrysOwnCommand uses to see that no redraw follows.
    bool commandAnswer = true;
};

const QString S = QStringLiteral("-");

TEST_F(ItemContextTest, NothingSelectedInAnOrdinaryFolder) {
    Folder({"a.jpg"});
    // The separator at the end belongs to the expected list: the menu closes its print group with
    // one even when no paste entries come after it.
    EXPECT_EQ(Captions(), (QStringList{MC::NewFolder(), MC::NewPickup(), S, CopyFileName(), S, MC::PrintList_r(), S}));
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(Captions(), (QStringList{MC::NewFolder(), MC::NewPickup(), S, CopyFileName(), S, MC::PrintList_r(), S,
                                       MC::PasteImg(), MC::PasteImgSpecial_r()}));
    // History that can go back only.
    viewer->back = true;
    // Comparing the first three entries is enough to show that no forward entry stands between
    // Back and the separator.
    EXPECT_EQ(Captions().mid(0, 3), (QStringList{MC::Back(), S, MC::NewFolder()}));
}

TEST_F(ItemContextTest, NothingSelectedInAPickUpFolderAndASelectionThere) {
    QDir().mkpath(Path("f"));
    test::WriteAll(Path("f/x.jpg"));
    auto pickup = KavioFile::Make<KavioPickUpFolder>(FolderItem(Path("list.pickup")));
    viewer->folder = pickup;
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    // The image is on the clipboard here too, yet neither paste entry appears, nor the two entries
    // that make new items: a pick-up list offers them no place.
    EXPECT_EQ(Captions(), (QStringList{CopyFileName(), S, MC::PrintList_r(), S}));

    // An empty list has nothing to select, so the picture is put in first. The count is asserted
    // because SetSelect(1) relies on there being an item 1.
    pickup->MoveFInto({FolderItem(Path("f/x.jpg"))});
    ASSERT_EQ(pickup->Count(), 1);
    pickup->SetSelect(1, true);
    const QStringList c = Captions();
    EXPECT_TRUE(c.contains(MC::ShowOrg()));
    EXPECT_TRUE(c.contains(MC::RemovePickup()));
    EXPECT_FALSE(c.contains(MC::NewFolder()));
    commandAnswer = true;
    Run(Ctx::Command::RemovePickup);
    // The entry is called RemovePickup but runs the viewer command DelFromPickup; the picture
    // itself is not trashed, as no "TrashAll" is recorded.
    EXPECT_EQ(ran, QStringList{"DelFromPickup"});
}

TEST_F(ItemContextTest, OnePictureSelectedWithAnApplicationToOpenIt) {
    Folder({"a.jpg", "b.jpg"});
    Select({"a.jpg"});
    int opened = 0;
    // The filler receives the submenu and fills it. The menu then takes the default application's
    // entry from it and shows that one a second time at its own top level, in the "open with"
    // wording, next to the submenu.
    Ctx::SetOpenWithFiller([&](QMenu& item, const QList<FolderItem>& files, bool clear) {
        EXPECT_TRUE(clear);
        // The assertion returns from the lambda, not from the test. With a wrong number of files
        // the submenu stays empty and the caption comparison below fails as well.
        ASSERT_EQ(files.size(), 1);
        QAction* app = item.addAction("Viewer (" + MC::Default() + ")");
        QObject::connect(app, &QAction::triggered, [&] { ++opened; });
        item.addSeparator();
        item.addAction(QStringLiteral("Other"));
    });
    const QString withDefault = MC::FillMsg(MC::Act_OpenWith(), "Viewer (" + MC::Default() + ")");
    EXPECT_EQ(Captions(), (QStringList{MC::Open(), withDefault, "[" + MC::OpenWith() + "]", S, MC::EditName_r(),
                                       MC::ShowInFinder(), MC::Duplicate(), MC::MoveToTrash(), S,
                                       MC::FillMsg(MC::CopyX(), MC::Img()), CopyFileName(), S, Convert("JPEG"),
                                       Convert("TIFF"), Convert("PNG"), S, MC::PrintImg_r()}));
    {
        test::ScopedLanguage japanese;
        EXPECT_EQ(Convert("PNG"), QStringLiteral("PNGに変換..."));
    }
    // The default-application entry opens through the application's entry
    // and is no command of the menu.
    QAction* copy = menu->actions().at(1);
    // Index 1 is the entry right after Open in the list just compared. Triggering it must reach
    // the lambda connected to the submenu's own action, which raises opened from 0 to 1.
    copy->trigger();
    EXPECT_EQ(opened, 1);
    Ctx::DoAction(copy, viewer);
    EXPECT_TRUE(ran.isEmpty());

    // Two pictures: no renaming and no copy picture; no application opens
    // them all.
    Ctx::SetOpenWithFiller([](QMenu&, const QList<FolderItem>&, bool) {});
    // This filler adds nothing, and with that both the default application's entry and the submenu
    // are gone: an empty submenu is not shown. The convert entries stay, since both items are
    // pictures.
    Select({"a.jpg", "b.jpg"});
    EXPECT_EQ(Captions(), (QStringList{MC::Open(), S, MC::ShowInFinder(), MC::Duplicate(), MC::MoveToTrash(), S,
                                       CopyFileName(), S, Convert("JPEG"), Convert("TIFF"), Convert("PNG"), S,
                                       MC::PrintImg_r()}));
}

// The Trash offers only what keeps each item with its own entry: nothing
// is made there (folders, pick-up lists, copies, converted or pasted
// pictures), and its items do not go to the trash again; what reads or
// names them stays. The same entries in a plain folder show that the
// Trash alone leaves them out.
TEST_F(ItemContextTest, TheTrashOffersOnlyWhatKeepsEachItemWithItsEntry) {
    // Stands before the move so that the Trash used here starts empty. The count of exactly 1
    // further down depends on it.
    test::ScopedXdgHome xdg;
    Folder({"a.jpg"});
    ASSERT_EQ(desktop::MoveToTrash(FolderItem(Path("f/a.jpg"))).error, 0);
    // "a.jpg" has left for the Trash by now, so "f" is made up again with "b.jpg" as its one item.
    // Each of the two folders then holds a single picture, and SetSelect(1) means the same thing
    // in both.
    Folder({"b.jpg"});
    const KavioFolderRef plain = viewer->folder;
    ASSERT_EQ(plain->Count(), 1);
    const KavioFolderRef trash = KavioTrashFolder::New();
    ASSERT_EQ(trash->Count(), 1);
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    const struct {
        QString caption;
        bool selected; // asked with the picture selected, else with nothing
        bool inTrash, inPlain;
    } rows[] = {
        {MC::MoveToTrash(), true, false, true},     {MC::Duplicate(), true, false, true},
        {Convert("JPEG"), true, false, true},       {Convert("TIFF"), true, false, true},
        {Convert("PNG"), true, false, true},        {MC::NewFolder(), false, false, true},
        {MC::NewPickup(), false, false, true},      {MC::PasteImg(), false, false, true},
        {MC::PasteImgSpecial_r(), false, false, true}, {MC::Open(), true, true, true},
        {MC::EditName_r(), true, true, true},       {MC::ShowInFinder(), true, true, true},
        {MC::FillMsg(MC::CopyX(), MC::Img()), true, true, true}, {MC::PrintImg_r(), true, true, true},
        {MC::PrintList_r(), false, true, true},
    };
    for (const auto& row : rows) {
        // The same question is put to both folders with the same clipboard and selection state, so
        // the folder is the one thing that differs between the two answers.
        for (const bool inTrash : {true, false}) {
            viewer->folder = inTrash ? trash : plain;
            viewer->folder->SelectNone();
            if (row.selected) viewer->folder->SetSelect(1, true);
            EXPECT_EQ(Captions().contains(row.caption), inTrash ? row.inTrash : row.inPlain)
                << row.caption.toStdString() << (inTrash ? " in the Trash" : " in a plain folder");
        }
    }
    // Run all the same (a stale menu), a new pick-up list is not made there.
    viewer->folder = trash;
    trash->SelectNone();
    // New Pick-up passes through none of the hooks, so ran could not show it. The names in the
    // Trash's folder are compared instead, hidden ones included.
    const QString files = KavioTrashPlaces::UserTrashFiles().NativePath();
    const QStringList before = QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QAction newPickup;
    // The entry is made by hand because the Trash's menu does not offer it. DoAction finds the
    // command in the action's data, so the missing caption does not matter.
    newPickup.setData(QVariant::fromValue(Ctx::Command::NewPickup));
    Ctx::DoAction(&newPickup, viewer);
    EXPECT_EQ(QDir(files).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

TEST_F(ItemContextTest, KindsOfTheSelection) {
    Folder({"a.jpg", "sub/", "t.txt", "link->t.txt", "gone.jpg"});
    // The rows are not full menus: a caption named in neither list is not checked. The menu for
    // two kinds at once has entries for each, such as Convert for the picture and Open in New Tab
    // for the folder.
    struct Row {
        const char* label;
        QStringList selection;
        QStringList present;
        QStringList absent;
    } rows[] = {
        {"picture and folder", {"a.jpg", "sub"}, {MC::OpenInNewTab(), Convert("JPEG")}, {MC::EditName_r()}},
        {"plain file", {"t.txt"}, {MC::EditName_r()}, {Convert("JPEG"), MC::OpenInNewTab(), MC::ShowOrg()}},
        {"alias", {"link"}, {MC::ShowOrg()}, {}},
        {"vanished: selected and single, no kind", {"gone.jpg"}, {MC::Open(), MC::EditName_r()},
         {Convert("JPEG"), MC::FillMsg(MC::CopyX(), MC::Img())}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Select(row.selection);
        // The file is deleted after Select, because selecting looks its number up by name. The
        // entry remains selected and counts as one item, so Edit Name stays, while the entries
        // that need a picture go.
        if (row.selection == QStringList{"gone.jpg"}) {
            QFile::remove(Path("f/gone.jpg"));
            viewer->folder->Selection()->GetFileAtIndex(0)->Update(); // the window's watch sees it gone
        }
        const QStringList c = Captions();
        for (const QString& p : row.present) EXPECT_TRUE(c.contains(p)) << p.toStdString();
        for (const QString& a : row.absent) EXPECT_FALSE(c.contains(a)) << a.toStdString();
    }
}

TEST_F(ItemContextTest, OptionGivesCopyPath) {
    Folder({"a.jpg"});
    Select({"a.jpg"});
    // The modifiers are read while the menu is built. Run() builds it again, so Alt must still be
    // down for CopyPath to be found, and must be released before CopyFileName can be.
    keys->SetModifiers(Qt::AltModifier);
    const QStringList c = Captions();
    EXPECT_TRUE(c.contains(MC::FillMsg(MC::CopyX(), MC::Path())));
    EXPECT_FALSE(c.contains(CopyFileName()));
    Run(Ctx::Command::CopyPath);
    keys->Clear();
    Run(Ctx::Command::CopyFileName);
    EXPECT_EQ(ran, (QStringList{"CopyInfo 9", "CopyInfo 1"}));
}

TEST_F(ItemContextTest, DoActionRunsTheEntrysOwnCommand) {
    Folder({"a.jpg", "b.jpg", "sub/"});
    viewer->back = viewer->forward = true;
    struct Row {
        Ctx::Command command;
        QStringList select;
        QString expected; // "" for the viewer's own history steps
    } rows[] = {
        {Ctx::Command::Open, {"a.jpg"}, "Open"},
        {Ctx::Command::OpenInNewTab, {"sub"}, "Open tab"},
        {Ctx::Command::EditName, {"b.jpg"}, "EditName b.jpg"},
        {Ctx::Command::ShowInFinder, {"a.jpg"}, "ShowInFinder"},
        {Ctx::Command::Duplicate, {"a.jpg"}, "Duplicate"},
        {Ctx::Command::MoveToTrash, {"a.jpg"}, "TrashAll"},
        {Ctx::Command::CopyImg, {"a.jpg"}, "CopyFirstImgToClipboard"},
        {Ctx::Command::ToJPEG, {"a.jpg"}, "ExchangeTo JPEG"},
        {Ctx::Command::ToTIFF, {"a.jpg"}, "ExchangeTo TIFF"},
        {Ctx::Command::ToPNG, {"a.jpg"}, "ExchangeTo PNGf"},
        {Ctx::Command::PrintImg, {"a.jpg"}, "PrintSelection"},
        {Ctx::Command::PrintList, {}, "PrintKavioFolder"},
    };
    // Each row starts with an empty record and expects exactly one command in it. The caption for
    // PNG reads "PNG", but the format handed to the command is "PNGf"; JPEG and TIFF are passed as
    // their captions show them.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        ran.clear();
        Select(row.select);
        Run(row.command);
        EXPECT_EQ(ran, QStringList{row.expected});
    }
    // Trash redraws only when the command acted.
    const size_t redraws = viewer->redraws.size();
    // MoveToTrash is run twice, first with the answer true and then with false. The first adds one
    // redraw and the second none, hence the expected total of redraws + 1.
    Select({"a.jpg"});
    Run(Ctx::Command::MoveToTrash);
    commandAnswer = false;
    Run(Ctx::Command::MoveToTrash);
    EXPECT_EQ(viewer->redraws.size(), redraws + 1);

    // The paste entries need the image on the clipboard, and the history entries need the flags
    // set at the start. Back and Prev call the viewer directly, so they appear in its counters and
    // not in ran; Prev is the step forward.
    Select({});
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    ran.clear();
    Run(Ctx::Command::PasteImg);
    Run(Ctx::Command::PasteImgSpecial);
    Run(Ctx::Command::Back);
    Run(Ctx::Command::Prev);
    EXPECT_EQ(ran, (QStringList{"PasteImg", "PasteImg special"}));
    EXPECT_EQ(viewer->backs, 1);
    EXPECT_EQ(viewer->forwards, 1);

    // An entry that reads like one of ours but carries no command, and a
    // null viewer: nothing.
    ran.clear();
    // Has the caption of Print List but no data. Recognising entries by their text would wrongly
    // run the print command here.
    QAction lookalike(MC::PrintList_r());
    Ctx::DoAction(&lookalike, viewer);
    // The reverse case: a real entry from the menu of the last Run(), where just the viewer is
    // missing.
    Ctx::DoAction(Entry(Ctx::Command::PrintList), nullptr);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(ItemContextTest, NothingRunsOnceTheFolderIsGone) {
    Folder({"a.jpg"});
    viewer->back = true;
    Captions();
    QDir(Path("f")).removeRecursively();
    viewer->folder->Update(); // the window's watch sees it gone
    QMenu gone;
    Ctx::CreateMenu(&gone, viewer, keys);
    EXPECT_FALSE(gone.actions().isEmpty()) << "the menu still opens";
    // Runs whatever the menu holds, separators included. Since back is true, a Back entry that
    // ignored the missing folder would show in the counter.
    for (QAction* a : gone.actions()) Ctx::DoAction(a, viewer);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(viewer->backs, 0);
    QMenu none;
    // Without a viewer no entry is added at all, unlike the vanished folder above, whose menu
    // still has entries.
    Ctx::CreateMenu(&none, nullptr, keys);
    EXPECT_TRUE(none.actions().isEmpty());
}

// The name of the only selected item, once it is there (the folder lists
// its change in the background).
QString SelectedNameSoon(const KavioFolderRef& folder) {
    QElapsedTimer t;
    t.start();
    // Keeps handling events in slices of at most 20 ms, so results from the background can arrive
    // on this thread. It returns as soon as exactly one item is selected, whichever it is, and
    // gives up after 10 seconds with an empty string, which makes the caller's comparison fail
    // instead of hanging.
    while (t.elapsed() < 10000) {
        const KFListRef s = folder->Selection();
        if (s->Count() == 1) return s->GetFileAtIndex(0)->TrueFolderItem().Name();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return QString();
}

TEST_F(ItemContextTest, NewItemsAreSelectedByTheirPath) {
    // "zz.jpg" sorts after the new items: selecting the last item would be
    // wrong.
    Folder({"zz.jpg", MC::DefaultPickupName() + ".pickup"});
    viewer->folder = KavioFolder::New(FolderItem(Path("f")));
    viewer->folder->Count();
    Run(Ctx::Command::NewPickup);
    // The default name is taken by the file made above, so the new list must get the suffix "_2"
    // instead of replacing it.
    const QString second = MC::DefaultPickupName() + "_2.pickup";
    EXPECT_TRUE(QFile::exists(Path("f/" + second)));
    viewer->folder->Update(); // the window's watch sees the change
    EXPECT_EQ(SelectedNameSoon(viewer->folder), second);
    // Opens the new file through an object of its own, so what was written is judged apart from
    // the viewer's folder: it must be a valid list with nothing in it.
    auto list = KavioPickUpFolder::New(FolderItem(Path("f/" + second)));
    EXPECT_TRUE(list->IsInited());
    EXPECT_EQ(list->Count(), 0) << "an empty list";

    // New Folder is the command's: it makes and selects the folder itself.
    Select({});
    // The recorder stands in for the command, so no folder appears on the disk. That ran holds
    // this one line also shows that New Pick-up, run before it, used no hook.
    Run(Ctx::Command::NewFolder);
    EXPECT_EQ(ran, QStringList{"CreateFolder " + MC::DefautlFolderName()});
}

// The menu is built from what the listing saw, and New Pick-up writes its
// list on a worker: the main thread asks the folder's disk nothing, and the
// entries still follow the kinds of the selected items.
TEST_F(ItemContextTest, TheMenuAndNewPickUpAskTheFoldersDiskNothing) {
    // Without the guard no calls would be recorded, and the check for an empty list would pass
    // without proving anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Folder({"a.jpg", "sub/", "t.txt", "link->t.txt"});
    // A picture, a folder and a link together, so that the menu has to know the kind of each item
    // to offer the entries expected below.
    Select({"a.jpg", "sub", "link"});
    QStringList shown;
    std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { shown = Captions(); });
    for (const QString& entry : {MC::OpenInNewTab(), Convert("JPEG"), MC::ShowOrg(), MC::MoveToTrash()})
        EXPECT_TRUE(shown.contains(entry)) << entry.toStdString();
    // Done between the two measured parts, as both new-item entries belong to the menu with
    // nothing selected.
    Select({});
    const std::vector<test::FsCall> more = test::MainThreadFsCalls([&] {
        Run(Ctx::Command::NewPickup);
        Run(Ctx::Command::NewFolder);
    });
    calls.insert(calls.end(), more.begin(), more.end());
    std::vector<test::FsCall> mine;
    // Calls for paths outside the test's folder do not count; reading other files while building
    // the menu is allowed.
    for (const test::FsCall& call : calls)
        if (QString::fromStdString(call.path).startsWith(dir.path())) mine.push_back(call);
    EXPECT_TRUE(mine.empty()) << test::Describe(mine);
    // Looked up after the measured part, so this call is not counted itself. There is no wait
    // before it: the worker's file has to be there once the entry has run.
    EXPECT_TRUE(QFile::exists(Path("f/" + MC::DefaultPickupName() + ".pickup")));
    EXPECT_EQ(ran, QStringList{"CreateFolder " + MC::DefautlFolderName()});
}

} // namespace
} // namespace kavio
