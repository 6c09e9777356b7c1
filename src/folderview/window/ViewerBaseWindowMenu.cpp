// The folder window's menu handlers that forward to the command layer or the
// controller, switch a bar, turn the information window's mark or sort.
#include "folderview/window/ViewerBaseWindow.h"

#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/Menus.h"

#include <array>

namespace kavio {

namespace {

namespace ViewerBaseWindowMenuOps = ViewerOFIOperations;
using ViewerOFIOperations::Call;

// Fetches the current table at each use instead of keeping a reference, so every handler sees the
// entries as they are at that moment.
ViewerBaseWindowMenuOps::Table& T() { return ViewerBaseWindowMenuOps::Current(); }

// The Mac type codes of the three conversion items, by item index.
constexpr std::array<const char*, 3> kExchangeCodes = {"JPEG", "TIFF", "PNGf"};

// For handlers that cannot work without their item: a missing one throws, so the returned
// reference needs no test.
MenuItem& ViewerBaseWindowMenuNeedItem(const QString& name) {
    MenuItem* item = Menus::Item(name);
    if (!item) throw NilObjectException(QStringLiteral("No menu item ") + name);
    return *item;
}

} // namespace

// ---- command-layer forwarders

bool ViewerBaseWindow::_EditPaste_Action() {
    // The local copy holds the controller for the whole call, even if the command closes the
    // window and vif_ is reset. The last argument is all that separates this from Paste Special.
    if (const auto vif = vif_) Call(T().PasteImg, "ViewerOFI_PasteImg", vif, false);
    return false;
}

bool ViewerBaseWindow::_EditPasteSpecial_Action() {
    if (const auto vif = vif_) Call(T().PasteImg, "ViewerOFI_PasteImg", vif, true);
    return false;
}

bool ViewerBaseWindow::_FileAddtoFavorite_Action() {
    if (const auto vif = vif_) Call(T().AddtoFavorite, "ViewerOFI_AddtoFavorite", vif);
    return true;
}

bool ViewerBaseWindow::_FileDelPick_Action() {
    const auto vif = vif_;
    // The command is called even with a null controller. The redraw needs both a true answer from
    // the command and a controller, hence the test of vif after the call.
    if (Call(T().DelFromPickup, "ViewerOFI_DelFromPickup", vif) && vif) vif->Redraw();
    return false;
}

bool ViewerBaseWindow::_FileExchangeTo_Action(int64_t index) {
    const auto vif = vif_;
    if (!vif) return false;
    // Must precede the conversion to size_t below, which would turn -1 into a huge index. Indexes
    // 0, 1 and 2 give JPEG, TIFF and PNGf; 3 is refused.
    if (index < 0 || index >= int64_t(kExchangeCodes.size())) return false; // the group has three items
    const QString code = QString::fromLatin1(kExchangeCodes[size_t(index)]);
    if (Call(T().ExchangeTo, "ViewerOFI_ExchangeTo", vif, code)) vif->Redraw();
    return false;
}

bool ViewerBaseWindow::_FileExportHTML_Action() {
    if (const auto vif = vif_) Call(T().CreateHTML, "ViewerOFI_CreateHTML", vif);
    return false;
}

bool ViewerBaseWindow::_FileExportPic_Action() {
    // Handlers that pass vif_ straight on, like this one, also call the command when there is no
    // controller, so the command receives the null pointer.
    Call(T().ExportPicture, "ViewerOFI_ExportPicture", vif_);
    return false;
}

bool ViewerBaseWindow::_FileInFinder_Action() {
    Call(T().ShowInFinder, "ViewerOFI_ShowInFinder", vif_);
    return false;
}

bool ViewerBaseWindow::_FileLabelItem_Action(int64_t index) {
    Call(T().SetLabel, "ViewerOFI_SetLabel", vif_, index);
    return false;
}

bool ViewerBaseWindow::_FileNewFolder_Action() {
    Call(T().CreateFolder, "ViewerOFI_CreateFolder", vif_);
    return false;
}

bool ViewerBaseWindow::_FileOpen_Action() {
    if (const auto vif = vif_) Call(T().Open, "ViewerOFI_Open", vif, false);
    return false;
}

bool ViewerBaseWindow::_FilePrintPic_Action() {
    Call(T().PrintSelection, "ViewerOFI_PrintSelection", vif_);
    return false;
}

bool ViewerBaseWindow::_FilePrintWin_Action() {
    Call(T().PrintKavioFolder, "ViewerOFI_PrintKavioFolder", vif_);
    return false;
}

bool ViewerBaseWindow::_FileQuickLook_Action() {
    Call(T().QuickLook, "ViewerOFI_QuickLook", vif_);
    return true;
}

bool ViewerBaseWindow::_FileRoot_Action() {
    Call(T().ShowRoot, "ViewerOFI_ShowRoot", vif_);
    return false;
}

bool ViewerBaseWindow::_FileTrash_Action() {
    const auto vif = vif_;
    // As in _FileDelPick_Action, the view is redrawn only if the command answers true and there is
    // a controller to redraw.
    if (Call(T().TrashAll, "ViewerOFI_TrashAll", vif) && vif) vif->Redraw();
    return false;
}

bool ViewerBaseWindow::_FileDuplicate_Action() {
    if (const auto vif = vif_) Call(T().Duplicate, "ViewerOFI_Duplicate", vif);
    return true;
}

bool ViewerBaseWindow::_OptionRenamer_Action() {
    Call(T().OpenRenamer, "ViewerOFI_OpenRenamer", vif_);
    return false;
}

bool ViewerBaseWindow::_OptionCreateIcon_Action() {
    Call(T().CreateIcon, "ViewerOFI_CreateIcon", vif_);
    return true;
}

bool ViewerBaseWindow::_SlideStart_Action() {
    Call(T().SlideShow, "ViewerOFI_SlideShow", vif_);
    return false;
}

bool ViewerBaseWindow::_WindowSetDef_Action() {
    Call(T().SetViewerAsDefault, "ViewerOFI_SetViewerAsDefault", vif_);
    return false;
}

// ---- controller commands. Select All, Close and New Tab test for the
// controller too: a window between its close and its destruction has none.

bool ViewerBaseWindow::_EditSelectAll_Action() {
    const auto vif = vif_;
    if (!vif) return false;
    // The selection is changed in the folder itself, so the view has to be redrawn afterwards to
    // show it.
    vif->Folder()->SelectAll();
    vif->Redraw(true);
    return false;
}

bool ViewerBaseWindow::_EditSelectNone_Action() {
    const auto vif = vif_;
    if (!vif) return true;
    vif->SelectAtNum(0, false, true); // no item 0: only clears the selection
    vif->Redraw(true);
    return true;
}

bool ViewerBaseWindow::_FileClose_Action() {
    const auto vif = vif_; // closing the window drops vif_
    if (!vif) return false;
    // Decided by the number of stacked statuses: with 0 or 1 the whole window closes, while with 2
    // or more only CloseTab is called.
    if (vif->Status()->StatusTable()->StackCount() < 2) vif->Close();
    else vif->CloseTab(-1);
    return false;
}

bool ViewerBaseWindow::_FileAddTab_Action() {
    if (const auto vif = vif_) vif->OpenTab(nullptr);
    return true;
}

bool ViewerBaseWindow::_ViewBack_Action() {
    const auto vif = vif_;
    // The test order matters: History_Back is asked only when there is a controller, and a false
    // answer skips the redraw.
    if (vif && vif->History_Back()) vif->Redraw();
    return false;
}

bool ViewerBaseWindow::_ViewPrev_Action() {
    const auto vif = vif_;
    if (vif && vif->History_Prev()) vif->Redraw();
    return false;
}

// ---- bars and the information window

bool ViewerBaseWindow::_ViewSideBar_Action() {
    const auto vif = vif_;
    if (!vif) return true;
    // The flag belongs to the window status, not to the tab status that the sort commands change.
    // The redraw is what brings the new state to the view.
    vif->Status()->SidebarVisible = !vif->Status()->SidebarVisible;
    vif->Redraw();
    return true;
}

bool ViewerBaseWindow::_ViewToolbar_Action() {
    const auto vif = vif_;
    if (!vif) return true;
    vif->Status()->ToolbarVisible = !vif->Status()->ToolbarVisible;
    vif->Redraw();
    return true;
}

bool ViewerBaseWindow::_FileInfo_Action() {
    MenuItem& item = ViewerBaseWindowMenuNeedItem(QStringLiteral("FileInfo"));
    // The item's check mark serves as the record of whether the information window is open.
    // Unchecked becomes checked and opens it; checked becomes unchecked and closes it. No
    // controller is involved, so this also works without one.
    const bool shown = !item.Checked();
    item.SetChecked(shown);
    if (shown) Call(T().Info_Open, "ViewerOFI_Info_Open");
    else Call(T().Info_Close, "ViewerOFI_Info_Close");
    return false;
}

// ---- sort commands: choosing the key or order in effect changes nothing

template <class Field, class Value>
bool ViewerBaseWindow::PrSetSort(Field field, Value value) {
    const auto vif = vif_;
    if (!vif) return false;
    // Sorting is kept per tab: the field is written to the current tab's status, so other tabs
    // keep their own key and order.
    const ViewerStatusRef tab = vif->Status()->GetStatus();
    // Field is a pointer to a member of ViewerStatus. If the tab sorts by Name, choosing Name
    // returns here, while choosing Size writes the key and redraws.
    if (!tab || (*tab).*field == value) return false;
    (*tab).*field = value;
    vif->Redraw();
    return false;
}

namespace {
using Key = ViewerStatus::SortKeyType;
using Order = ViewerStatus::SortOrderType;
// Passing the member as a pointer lets one template serve both the key and the order, with the
// value type deduced from the call.
constexpr auto kKey = &ViewerStatus::SortKey;
constexpr auto kOrder = &ViewerStatus::SortOrder;
} // namespace

// The key handlers leave SortOrder alone, so changing from Name to Size keeps an ascending or
// descending order as it was.
bool ViewerBaseWindow::_ViewSortName_Action() { return PrSetSort(kKey, Key::Name); }
bool ViewerBaseWindow::_ViewSortExt_Action() { return PrSetSort(kKey, Key::Ext); }
bool ViewerBaseWindow::_ViewSortSize_Action() { return PrSetSort(kKey, Key::Size); }
bool ViewerBaseWindow::_ViewSortCDate_Action() { return PrSetSort(kKey, Key::CDate); }
bool ViewerBaseWindow::_ViewSortModfDate_Action() { return PrSetSort(kKey, Key::ModfDate); }
bool ViewerBaseWindow::_ViewSortDir_Action() { return PrSetSort(kKey, Key::Dir); }
bool ViewerBaseWindow::_ViewSortLabel_Action() { return PrSetSort(kKey, Key::Label); }
// Follows the same rule as the other keys: choosing it again while it is in effect causes no
// redraw.
bool ViewerBaseWindow::_ViewSortRnd_Action() { return PrSetSort(kKey, Key::Rnd); }
// This and the next handler write only the order; the key in effect stays.
bool ViewerBaseWindow::_ViewSortSmall_Action() { return PrSetSort(kOrder, Order::Asc); }
bool ViewerBaseWindow::_ViewSortBig_Action() { return PrSetSort(kOrder, Order::Desc); }

} // namespace kavio
