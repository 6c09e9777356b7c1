// The folder window's menu state: the rules of every enabling pass, in menu
// order, over the facts read once at its start.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "core/threads/BackgroundThread.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "fileops/openwith/OpenApp.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"
#include "messages/MC.h"
#include "picture/edit/PicEditTask.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/MenuLookup.h"
#include "viewers/KavioViewersMng.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <exception>
#include <initializer_list>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

using Facts = ViewerOFIMenuFacts::Facts;
using SortKey = ViewerStatus::SortKeyType;
using SortOrder = ViewerStatus::SortOrderType;
using Names = std::initializer_list<const char*>;

QString N(const char* name) { return QString::fromLatin1(name); }

void EnableAll(const MenuLookup& m, Names names) {
    for (const char* name : names) m.Enable(N(name));
}

// Sets every child of the submenu from `first` to `last` (positions) on.
void EnableChildren(const MenuLookup& m, const MenuItem& submenu, int64_t first, int64_t last) {
    for (int64_t position = first; position <= last; ++position) {
        if (MenuItem* child = submenu.Child(position)) m.Enable(*child);
    }
}

void FileRows(const MenuLookup& m, const Facts& f) {
    m.SetEnabled(N("FileOpen"), f.selected);
    EnableAll(m, {"FileClose", "FileNew", "FileAddTab"});
    // In the Trash every item keeps its own entry: nothing is made there
    // that would have none (new folders, copies, converted, pasted or
    // edited pictures, a web page of its items).
    m.SetEnabled(N("FileNewFolder"), f.mayMakeItems && !f.trash);
    m.EnableIf(N("FileInfo"), ViewerOFIHooks::HasInfoWindow());
    m.SetEnabled(N("FileDuplicate"), f.selected && !f.trash);
    m.SetEnabled(N("FileAddtoFavorite"), f.selected);
    m.Enable(N("FileInFinder"));
    m.SetEnabled(N("FileRoot"), f.showRoot);
    m.SetEnabled(N("FileQuickLook"), f.selected);
    // Items already in the trash cannot go there again; an item goes as its
    // folder (and the sticky rule) lets it.
    m.SetEnabled(N("FileTrash"), f.selected && f.trashable);
    m.SetEnabled(N("FileDelPick"), f.pickup && f.selected);
    EnableAll(m, {"FileLabel", "FileExport"});
    m.SetEnabled(N("FileExportPic"), f.selected);
    for (int64_t i = 0; i <= 2; ++i) m.EnableIf(m.Need(N("FileExchangeTo"), i), f.anyImage && !f.trash);
    m.SetEnabled(N("FileExportHTML"), f.notEmpty && !f.trash);
    // A label is a user attribute of the item itself: its own write permission.
    for (int64_t i = 0; i <= 7; ++i) m.EnableIf(m.Need(N("FileLabelItem"), i), f.selected && f.labelable);
    m.Enable(N("FilePrintWin"));
    m.SetEnabled(N("FilePrintPic"), f.anyImage);
}

void EditRows(const MenuLookup& m, const Facts& f) {
    m.SetEnabled(N("EditCopy"), f.selected);
    m.SetEnabled(N("EditPaste"), f.clipboardPicture && !f.trash);
    m.SetEnabled(N("EditPasteSpecial"), f.clipboardPicture && !f.pickup && !f.trash);
    m.SetEnabled(N("EditSelectAll"), f.notEmpty);
    m.SetEnabled(N("EditSelectNone"), f.selected);
}

void SortRows(const MenuLookup& m, const Facts& f) {
    m.Enable(N("ViewSort"));
    m.SetEnabled(N("ViewSortDir"), f.pickup);
    EnableAll(m, {"ViewSortCDate", "ViewSortExt", "ViewSortLabel", "ViewSortModfDate", "ViewSortName", "ViewSortSize",
                  "ViewSortRnd", "ViewSortSmall", "ViewSortBig"});
    const bool ascending = f.tab->SortOrder == SortOrder::Asc || f.tab->SortOrder == SortOrder::None;
    m.Need(N("ViewSortSmall")).SetChecked(ascending);
    m.Need(N("ViewSortBig")).SetChecked(!ascending);
    const struct {
        const char* name;
        SortKey key;
    } keys[] = {{"ViewSortCDate", SortKey::CDate}, {"ViewSortDir", SortKey::Dir},         {"ViewSortExt", SortKey::Ext},
                {"ViewSortLabel", SortKey::Label}, {"ViewSortModfDate", SortKey::ModfDate}, {"ViewSortName", SortKey::Name},
                {"ViewSortRnd", SortKey::Rnd},     {"ViewSortSize", SortKey::Size}};
    for (const auto& key : keys) m.Need(N(key.name)).SetChecked(f.tab->SortKey == key.key);
}

void ViewRows(const MenuLookup& m, const Facts& f) {
    m.Enable(N("ViewCustomiseToolBar"));
    m.Need(N("ViewSidebar")).SetCaption(f.window->SidebarVisible ? MC::HideSidebar() : MC::ShowSidebar());
    m.Need(N("ViewToolbar")).SetCaption(f.window->ToolbarVisible ? MC::HideToolbar() : MC::ShowToolbar());
    m.Enable(N("ViewSidebar"));
    m.SetEnabled(N("ViewBack"), f.back);
    m.SetEnabled(N("ViewPrev"), f.forward);
    EnableAll(m, {"ViewGoHome", "ViewPickupFolder", "ViewGoFolder"});
    if (f.notEmpty) SortRows(m, f);
    EnableAll(m, {"ViewDesktop", "ViewComputer", "ViewFavoriteFolder"});
    if (f.present) KavioViewersMng::CreateDirMenuLater(m.Need(N("ViewPlace")).EnsureSubmenu(), f.folder->LastKnownTrueItem());
}

// The repeat item names the last edit when it holds one.
void LastActionRow(const MenuLookup& m) {
    MenuItem& item = m.Need(N("MPicLastAction"));
    const auto task = item.Tag.ObjectAs<PicEditTask>();
    if (!task) return;
    const QString name = task->TaskName();
    if (name.isEmpty()) return;
    item.SetCaption(name);
    m.SetEnabled(item, true);
}

void PictureRows(const MenuLookup& m, const Facts& f) {
    LastActionRow(m);
    EnableAll(m, {"MPicColorHSV", "MPicFilterEdit"});
    // Every saved filter: all children but the separator and the custom filter.
    const MenuItem& filters = m.Need(N("MPicFilter"));
    EnableChildren(m, filters, 0, filters.Count() - 3);
    const MenuItem& plugins = m.Need(N("MPicPlugin"));
    EnableChildren(m, plugins, 0, plugins.Count() - 1);
    EnableAll(m, {"MPicRefH", "MPicRefV", "MPicResize", "MPicRotateWithAngle", "MPicTurnL", "MPicTurnR",
                  "MPicCICrystallize", "MPicCIBloom", "MPicCIColorControls", "MPicCIEdges", "MPicCIExposureAdjust",
                  "MPicCIGammaAdjust", "MPicCIGaussianBlur", "MPicCIGloom", "MPicCIKaleidoscope", "MPicCIMotionBlur",
                  "MPicCINoiseReduction", "MPicCIPixellate", "MPicCIPointillize", "MPicCIUnsharpMask",
                  "MPicCIZoomBlur", "MPicCustomCIHSVAdjust"});
    // The view type as it is now, not as it was when the pass began.
    const ViewerStatusRef tab = f.window->GetStatus();
    if (!tab) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no tab status"));
    m.SetEnabled(N("MPicClop"), tab->SingleView);
}

// The applications that open the selection, refilled when it changed.
void OpenWithRow(const MenuLookup& m, const Facts& f) {
    MenuItem& item = m.Need(N("MOptionOpenWith"));
    QMenu* submenu = item.EnsureSubmenu();
    if (!ViewerOFIMenuFacts::OpenWithIsCurrent(submenu)) {
        // The selected items the folder's listing holds, in folder order.
        // Their applications are chosen on a worker (their types are read
        // from their disk); the items come when the answer does, unless the
        // selection changed meanwhile.
        const QList<FolderItem> files = ViewerOFIMenuFacts::SelectedItems(f);
        submenu->clear();
        ViewerOFIMenuFacts::MarkOpenWithFilled(submenu);
        static uint64_t asked = 0;
        const uint64_t serial = ++asked;
        if (!files.isEmpty()) {
            StartDetachedThread([files, serial, menu = QPointer<QMenu>(submenu)] {
                OpenApp::OpenWithChoice choice;
                try {
                    choice = OpenApp::ChooseOpenWithApps(files);
                } catch (const std::exception& e) {
                    ErrMng::LogError(QStringLiteral("ViewerOFI_SetMenu"), e);
                }
                MainThreadCallbackExecutor::Post([files, serial, menu, choice] {
                    if (!menu || serial != asked || !ViewerOFIMenuFacts::OpenWithIsCurrent(menu)) return;
                    OpenApp::FillAppOpenMenu(menu, files, choice);
                });
            });
        }
    }
    m.SetEnabled(item, f.selected);
}

void OptionRows(const MenuLookup& m, const Facts& f) {
    m.SetEnabled(N("SlideStart"), f.notEmpty && ViewerOFIHooks::HasSlideshow());
    m.SetEnabled(N("OptionRenamer"), f.selected);
    m.SetEnabled(N("OptionCreateIcon"), f.selected && ViewerOFIHooks::HasIconMaker());
    OpenWithRow(m, f);
    m.Enable(N("WindowSetDef"));
}

} // namespace

void ViewerOFI_SetMenu(const ViewerInterfaceRef& viewer) {
    if (!viewer) return;
    LogMng::AddToLog(QStringLiteral("ViewerOFI"), QStringLiteral("SetMenu"));
    try {
        const Facts facts = ViewerOFIMenuFacts::Read(*viewer);
        const MenuLookup menus;
        FileRows(menus, facts);
        EditRows(menus, facts);
        ViewRows(menus, facts);
        if (facts.editableImage && !facts.trash) PictureRows(menus, facts);
        OptionRows(menus, facts);
    } catch (const std::exception& e) {
        // The items after the failing one keep their state; the reason goes
        // to the developer log.
        ErrMng::LogError(QStringLiteral("ViewerOFI"), QStringLiteral("SetMenuEnable"));
        LogMng::AddToLogAsErr(QStringLiteral("ViewerOFI"), QString::fromUtf8(e.what()));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("ViewerOFI"), QStringLiteral("SetMenuEnable"));
    }
}

} // namespace kavio::ViewerOptionalFuncsInterface
