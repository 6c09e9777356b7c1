// The grid's context menu: facts gathered once, entries decided from them,
// the chosen entry dispatched by its Command.
#include "folderview/tabs/FolderViewerItemContext.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/DictionaryFile.h"
#include "core/threads/WaitForWorker.h"
#include "messages/MC.h"
#include "core/lists/FList.h"
#include "model/KFList.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "tasks/MivoEventQue.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>

#include <mutex>

namespace kavio {

// The base menu owns the new action, so callers may keep the pointer only as long as that menu
// lives. An entry added without data carries an invalid QVariant, for which CommandOf gives 0.
QAction* ContextualMenu::AddRow(const QString& caption, const QVariant& data) {
    QAction* action = Base->addAction(caption);
    action->setData(data);
    return action;
}

void ContextualMenu::AddSeparator() { Base->addSeparator(); }

namespace FolderViewerItemContext {

namespace {

using Hooks = ViewerCommandHooks::ViewerCommand;
namespace Cmd = ViewerCommandHooks;

// Guards the function returned by Filler(). Both are function-local statics, so they are built at
// first use and a registration during start-up does not depend on the order in which globals are
// initialised.
std::mutex& FillerMutex() {
    static std::mutex m;
    return m;
}
// Returns a reference to the shared object itself, so callers hold FillerMutex() while they read
// or replace it.
OpenWithFiller& Filler() {
    static OpenWithFiller filler;
    return filler;
}

// What Build needs to know, taken in one pass so that its conditions agree with each other. Each
// fact starts false, and a folder that is null or gone leaves the folder and item facts that way:
// with three items selected there, `selected` is true, `single` is false, and `pickup`, `trash`,
// `someImage` and `trashable` stay false.
struct Facts {
    bool selected = false;
    bool single = false;
    bool pickup = false;
    bool trash = false; // the folder is the Trash: nothing is made in it
    bool someImage = false;
    bool someFolder = false;
    bool standsForAnother = false;
    bool trashable = false; // a selected item lies outside every trash
    bool canBack = false;
    bool canForward = false;
    bool clipboardPicture = false;
};

// A missing clipboard object or missing clipboard data counts as no picture. Only the presence of
// an image is tested; nothing is decoded here.
bool ClipboardHasPicture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

// Reads the clipboard, the selection and the last known state of the folder and its items. The
// item facts are "at least one" facts: a single matching item sets them and no later item clears
// them.
Facts Gather(const ViewerRef& viewer, const KFListRef& selection) {
    Facts f;
    f.clipboardPicture = ClipboardHasPicture();
    f.selected = selection->Count() > 0;
    f.single = selection->Count() == 1;
    // Everything as last seen (listed, looked at by the folder's watch): the
    // menu opens at once, whatever the folder's disk does.
    const KavioFolderRef folder = viewer->Folder();
    if (folder && folder->LastKnownExists()) {
        f.pickup = dynamic_cast<KavioPickUpFolder*>(folder.get()) != nullptr;
        f.trash = KavioTrashFolder::IsTrash(folder.get());
        // Any selection in a pickup folder gets the show-original entry; elsewhere it takes at
        // least one alias, found in the loop below.
        f.standsForAnother = f.pickup && f.selected;
        // The trash places are fetched once for the whole loop, and not at all without a
        // selection, when the loop has nothing to test.
        const QList<FolderItem> trashes = f.selected ? KavioTrashPlaces::Trashes() : QList<FolderItem>();
        for (int i = 0; i < selection->Count(); ++i) {
            const KavioFileRef file = selection->GetFileAtIndex(i);
            // A skipped item still counts in `selected` and `single`. With two items selected, one
            // gone and one an image, `someImage` becomes true but `single` stays false, so the
            // copy-image entry is left out.
            if (!file || !file->LastKnownExists()) continue;
            const FolderItem item = file->LastKnownTrueItem();
            if (item.IsNull()) continue;
            if (BasicFileInfo::FInfo_IsImageFile(item)) f.someImage = true;
            if (file->LastKnownPermissions().folder) f.someFolder = true;
            if (file->LastKnownIsAlias()) f.standsForAnother = true;
            // One item outside the trashes is enough: of two selected items with one already in a
            // trash, the move-to-trash entry still appears.
            if (!KavioTrashPlaces::LiesInTrash(item, trashes)) f.trashable = true;
        }
    }
    viewer->History_Enable(f.canBack, f.canForward);
    return f;
}

// The variant keeps the enum type instead of a plain int. CommandOf relies on this to tell these
// entries from actions that hold some other number.
QVariant Id(Command c) { return QVariant::fromValue(c); }

// Entries 5 and 6: the default application's entry and the open-with
// submenu, when some application opens every selected file.
void AddOpenWith(ContextualMenu& menu, const KFListRef& selection) {
    // The function is copied under the lock and called after its release. The mutex is not
    // recursive, so a filler that called SetOpenWithFiller while the lock was held would block
    // itself.
    OpenWithFiller filler;
    {
        std::lock_guard<std::mutex> lock(FillerMutex());
        filler = Filler();
    }
    if (!filler) return;
    // The submenu is a child of the menu from the start, because addMenu does not take ownership.
    // The child relation is what frees it with the menu.
    auto* sub = new QMenu(MC::OpenWith(), menu.MenuBase());
    const QList<FolderItem> files = selection->GetFileList()->GetFiles();
    filler(*sub, files, true);
    // No entries means that no application opens all the files. The submenu is deleted before it
    // is attached, so neither an empty submenu nor the default entry appears.
    const QList<QAction*> entries = sub->actions();
    if (entries.isEmpty()) {
        delete sub;
        return;
    }
    // The filler lists the default application first, so this entry supplies both the caption and
    // the action of the direct entry.
    QAction* first = entries.first();
    // The copy opens the first entry's files in its application: it triggers
    // that entry.
    QAction* copy = menu.MenuBase()->addAction(MC::FillMsg(MC::Act_OpenWith(), first->text()));
    // Qt drops the connection when either action is destroyed. The copy gets no data, so DoAction
    // ignores it and the files are not opened a second time.
    QObject::connect(copy, &QAction::triggered, first, &QAction::trigger);
    menu.MenuBase()->addMenu(sub);
}

// Appends entries in a fixed order, each group under its own facts. For one ordinary image file,
// with no history, no filler and Option up, the result is Open; EditName, ShowInFinder, Duplicate,
// MoveToTrash; CopyImg, CopyFileName; ToJPEG, ToTIFF, ToPNG; PrintImg, with a separator between
// the groups.
void Build(ContextualMenu& menu, const ViewerRef& viewer, const KeyState& keys) {
    const KFListRef selection = viewer->Selection();
    const Facts f = Gather(viewer, selection);
    if (f.canBack) menu.AddRow(MC::Back(), Id(Command::Back));
    if (f.canForward) menu.AddRow(MC::Prev(), Id(Command::Prev));
    if (f.canBack || f.canForward) menu.AddSeparator();
    if (f.selected) {
        menu.AddRow(MC::Open(), Id(Command::Open));
        AddOpenWith(menu, selection);
        if (f.someFolder) menu.AddRow(MC::OpenInNewTab(), Id(Command::OpenInNewTab));
        menu.AddSeparator();
        if (f.single) menu.AddRow(MC::EditName_r(), Id(Command::EditName));
        menu.AddRow(MC::ShowInFinder(), Id(Command::ShowInFinder));
        if (f.standsForAnother) menu.AddRow(MC::ShowOrg(), Id(Command::ShowOrg));
        if (!f.trash) menu.AddRow(MC::Duplicate(), Id(Command::Duplicate));
        if (f.trashable) menu.AddRow(MC::MoveToTrash(), Id(Command::MoveToTrash));
        if (f.pickup) menu.AddRow(MC::RemovePickup(), Id(Command::RemovePickup));
        menu.AddSeparator();
    }
    // New items are offered only for a click on empty space in an ordinary folder. NewPickup tests
    // for the Trash again because it reads the viewer's folder afresh when it runs.
    if (!f.selected && !f.pickup && !f.trash) {
        menu.AddRow(MC::NewFolder(), Id(Command::NewFolder));
        menu.AddRow(MC::NewPickup(), Id(Command::NewPickup));
        menu.AddSeparator();
    }
    // With exactly one item selected, `someImage` can only refer to that item, so the command's
    // "first image" is the one the user sees selected.
    if (f.someImage && f.single) menu.AddRow(MC::FillMsg(MC::CopyX(), MC::Img()), Id(Command::CopyImg));
    // The key is read while the menu is built and fixes the entry's Command. Releasing Option
    // before choosing does not turn a path copy into a name copy.
    if (keys.OptionDown()) menu.AddRow(MC::FillMsg(MC::CopyX(), MC::Path()), Id(Command::CopyPath));
    else menu.AddRow(MC::FillMsg(MC::CopyX(), MC::FileName()), Id(Command::CopyFileName));
    menu.AddSeparator();
    // One image among other files is enough for this group. Conversion makes new files and is
    // therefore left out in the Trash, while printing makes none and stays.
    if (f.someImage) {
        if (!f.trash) {
            menu.AddRow(MC::FillMsg(MC::ExchangeTo_Format_r(), QStringLiteral("JPEG")), Id(Command::ToJPEG));
            menu.AddRow(MC::FillMsg(MC::ExchangeTo_Format_r(), QStringLiteral("TIFF")), Id(Command::ToTIFF));
            menu.AddRow(MC::FillMsg(MC::ExchangeTo_Format_r(), QStringLiteral("PNG")), Id(Command::ToPNG));
            menu.AddSeparator();
        }
        menu.AddRow(MC::PrintImg_r(), Id(Command::PrintImg));
    }
    if (!f.selected) {
        menu.AddRow(MC::PrintList_r(), Id(Command::PrintList));
        menu.AddSeparator();
    }
    if (f.clipboardPicture && !f.selected && !f.pickup && !f.trash) {
        menu.AddRow(MC::PasteImg(), Id(Command::PasteImg));
        menu.AddRow(MC::PasteImgSpecial_r(), Id(Command::PasteImgSpecial));
    }
}

// Selects the item named `name` of the folder when the viewer still shows
// that folder; false when the listing does not hold it.
bool SelectByName(const ViewerRef& viewer, const KavioFolderRef& folder, const QString& name) {
    // The delayed call may come after the user has moved to another folder. Comparing the folder
    // objects keeps it from changing the selection there.
    if (viewer->Folder() != folder) return false;
    const int n = folder->GetItemNum(name, 1);
    // 0 means that the listing has no such name; SelectNewItem takes the false result as its cue
    // to wait for a change of the contents.
    if (n == 0) return false;
    viewer->SelectAtNum(n, false, true);
    viewer->Redraw();
    return true;
}

// Selects the item just made under `name`, found by its name in the folder:
// at once when the listing holds it, else once the folder has listed its
// change (a folder reloads in the background).
void SelectNewItem(const ViewerRef& viewer, const QString& name) {
    const KavioFolderRef folder = viewer->Folder();
    if (name.isEmpty() || SelectByName(viewer, folder, name)) return;
    // Weak references let the listener outlive the window or the folder without keeping either
    // alive. If one of them is gone when the event comes, nothing is selected.
    const std::weak_ptr<ViewerInterfaceIF> weakViewer = viewer;
    const std::weak_ptr<KavioFolder> weakFolder = folder;
    const EventListenerRef listener = MivoEventQue::NewListener([weakViewer, weakFolder, name] {
        const ViewerRef v = weakViewer.lock();
        const KavioFolderRef f = weakFolder.lock();
        if (v && f) SelectByName(v, f, name);
    });
    // The window's watch sees the change and lists it on a worker.
    folder->AddEventListener(listener, KavioFolder::kContentsChanged);
}

// The command finds the free name, makes the folder on a worker and selects
// it.
void NewFolder(const ViewerRef& viewer) { Cmd::ViewerOFI_CreateFolder(viewer, MC::DefautlFolderName()); }

// Works on the window's folder as last known and hands the disk work to a worker. DoAction has
// already turned away a null folder, which the calls here need.
void NewPickup(const ViewerRef& viewer) {
    const KavioFolderRef folder = viewer->Folder();
    if (KavioTrashFolder::IsTrash(folder.get())) return;
    const FolderItem dir = folder->LastKnownTrueItem();
    if (dir.IsNull()) return;
    // The free name is found and the new, empty list written on a worker: the
    // window keeps answering whatever the folder's disk does. A file that
    // came under the name meanwhile is left as it is.
    const QString body = MC::DefaultPickupName();
    // The worker gets copies of the directory item and the base name and touches neither viewer
    // nor folder. It answers with the name of the file it wrote, or an empty string when it made
    // none.
    const std::optional<QString> made = WaitForWorker<QString>("kavio-newpickup", [dir, body] {
        const QString name = FileAction::FindName(dir, body, KavioPickUpFolder::kExtension);
        // An empty name means that no free one was found, so no file is opened or written.
        if (name.isEmpty()) return QString();
        try {
            DictionaryFile list(dir.Child(name));
            // The list is saved only if no file was there when it was opened, since && skips Save
            // otherwise. The name is returned only when Save gives a false value; any other
            // outcome yields the empty string, and nothing gets selected.
            return list.WasMissing() && !list.Save() ? name : QString();
        } catch (const std::exception& e) {
            // A damaged file came under the name meanwhile: it stays.
            ErrMng::LogError(QStringLiteral("FolderViewerItemContext"), e);
            return QString();
        }
    });
    if (made && !made->isEmpty()) SelectNewItem(viewer, *made);
}

} // namespace

// Replaces the filler for menus built later. A menu being filled at that moment works on its own
// copy and is not affected.
void SetOpenWithFiller(OpenWithFiller filler) {
    std::lock_guard<std::mutex> lock(FillerMutex());
    Filler() = std::move(filler);
}

void CreateMenu(QMenu* base, const ViewerRef& viewer, std::shared_ptr<const KeyState> keys) {
    if (!base || !viewer) return;
    // The wrapper holds only a pointer to `base`, so the entries remain after it goes out of
    // scope.
    ContextualMenu menu(base);
    try {
        // The system key state is fetched inside the try block, so a failure there is logged like
        // one in Build.
        if (!keys) keys = SystemKeyState();
        Build(menu, viewer, *keys);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("FolderViewerItemContext"), QStringLiteral("ERROR"));
        ErrMng::LogCaught(QStringLiteral("FolderViewerItemContext"), QString::fromUtf8(e.what()));
    }
}

// The exact type is compared before the value is read, since QVariant could convert a plain number
// as well. An action holding the int 4 gives 0, while one holding Command::Open gives 4. No
// Command has the value 0, so it can stand for "none".
int CommandOf(const QAction* item) {
    if (!item || item->data().metaType() != QMetaType::fromType<Command>()) return 0;
    return int(item->data().value<Command>());
}

// Acts on the viewer's folder and selection at the moment of choice, not on the facts the menu was
// built from, so the cases below must cope with a situation that has changed since.
void DoAction(const QAction* item, const ViewerRef& viewer) {
    const int id = CommandOf(item);
    if (!viewer || id == 0) return;
    const KavioFolderRef folder = viewer->Folder();
    if (!folder || !folder->LastKnownExists()) return;
    switch (Command(id)) {
    case Command::Back: viewer->History_Back(); break;
    case Command::Prev: viewer->History_Prev(); break;
    case Command::Open: Cmd::ViewerOFI_Open(viewer, false); break;
    case Command::OpenInNewTab: Cmd::ViewerOFI_Open(viewer, true); break;
    case Command::EditName: {
        const KFListRef selection = viewer->Selection();
        // The selection may have become empty while the menu was open, and item 0 exists only when
        // the count is above 0. With several items selected by now, the first one is renamed.
        if (selection->Count() > 0) Cmd::ViewerOFI_EditName(viewer, selection->GetFileAtIndex(0), QString());
        break;
    }
    case Command::ShowInFinder: Cmd::RunCommand(Hooks::ShowInFinder, viewer); break;
    case Command::ShowOrg: Cmd::RunCommand(Hooks::ShowRoot, viewer); break;
    case Command::Duplicate: Cmd::RunCommand(Hooks::Duplicate, viewer); break;
    case Command::MoveToTrash:
        // The grid is redrawn only when the command returns true; RemovePickup follows the same
        // rule.
        if (Cmd::RunCommand(Hooks::TrashAll, viewer)) viewer->Redraw();
        break;
    case Command::RemovePickup:
        if (Cmd::RunCommand(Hooks::DelFromPickup, viewer)) viewer->Redraw();
        break;
    case Command::NewFolder: NewFolder(viewer); break;
    case Command::NewPickup: NewPickup(viewer); break;
    case Command::CopyImg: Cmd::RunCommand(Hooks::CopyFirstImgToClipboard, viewer); break;
    case Command::CopyPath: Cmd::ViewerOFI_CopyInfoToClipboard(viewer, KavioFolderMng::KavioFolderSortKey::Dir); break;
    case Command::CopyFileName:
        Cmd::ViewerOFI_CopyInfoToClipboard(viewer, KavioFolderMng::KavioFolderSortKey::Name);
        break;
    case Command::ToJPEG: Cmd::ViewerOFI_ExchangeTo(viewer, QStringLiteral("JPEG")); break;
    case Command::ToTIFF: Cmd::ViewerOFI_ExchangeTo(viewer, QStringLiteral("TIFF")); break;
    case Command::ToPNG: Cmd::ViewerOFI_ExchangeTo(viewer, QStringLiteral("PNGf")); break;
    case Command::PrintImg: Cmd::RunCommand(Hooks::PrintSelection, viewer); break;
    case Command::PrintList: Cmd::RunCommand(Hooks::PrintKavioFolder, viewer); break;
    case Command::PasteImg: Cmd::ViewerOFI_PasteImg(viewer, false); break;
    case Command::PasteImgSpecial: Cmd::ViewerOFI_PasteImg(viewer, true); break;
    }
}

} // namespace FolderViewerItemContext
} // namespace kavio
