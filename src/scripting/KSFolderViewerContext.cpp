/*
 * Gives scripts functions that act on one folder viewer, the one in Target. ScriptClass registers
 * them under their script names; Constructor points Target at the front viewer, and
 * Viewer_SelectAtIndex and Viewer_Close move it. Functions that work on the target get it from
 * Live and, without one, do nothing or return an empty value, zero or false. Paths given by the
 * script pass through ItemAtPath before they are opened. The Func_ group hands its work to the
 * viewer operations, and those that redraw the window do so afterwards.
 */
#include "scripting/KSFolderViewerContext.h"

#include "core/archive/DictionaryServices.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "model/KavioFolderMng.h"
#include "platform/files/FileAction.h"
#include "runtime/script/HostBinding.h"
#include "scripting/ScriptDiskCall.h"
#include "viewers/FolderViewerMng.h"

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;
namespace Ops = ViewerOFIOperations;

namespace {

// Null for a null viewer and also for one that is no ViewerInterface, so callers test just the
// result.
ViewerInterfaceRef AsController(const ViewerRef& viewer) { return std::dynamic_pointer_cast<ViewerInterface>(viewer); }

// The existing item at a full native path; nil for anything else. Whether
// it is there is asked on a worker while the script waits, as its file
// functions do.
FolderItem ItemAtPath(const QByteArray& path) {
    // Turns away relative and empty paths before an item is made or the disk is asked.
    if (!path.startsWith('/')) return FolderItem();
    FolderItem item = FolderItem::FromNativeBytes(path);
    if (item.IsNull()) return FolderItem();
    // The lambda holds its own copy of the item, so the worker does not depend on this function's
    // local.
    return ScriptDiskCall<bool>([item] { return item.Exists(); }) ? item : FolderItem();
}

// The target's current folder's item when that folder exists, as the
// window last saw it (its disk is not asked); nil otherwise.
FolderItem ExistingFolderOf(const ViewerInterfaceRef& viewer) {
    const KavioFolderRef folder = viewer->Folder();
    if (!folder || !folder->LastKnownExists()) return FolderItem();
    return folder->LastKnownItem();
}

} // namespace

KSFolderViewerContext::KSFolderViewerContext() = default;
KSFolderViewerContext::~KSFolderViewerContext() = default;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The strings are what scripts write: renaming a C++ method leaves scripts working,
// changing its string does not. The global context's class is passed in as the base.
const HostClass& KSFolderViewerContext::ScriptClass() {
    using C = KSFolderViewerContext;
    static const auto c =
        HostClassBuilder<C>(QStringLiteral("KSFolderViewerContext"), &KavioScriptGlobalContext::ScriptClass())
            .Method<&C::Viewer_Close>(QStringLiteral("Viewer_Close"))
            .Method<&C::Folder>(QStringLiteral("Folder"))
            .Method<&C::Archive>(QStringLiteral("Archive"))
            .Method<&C::HistoryBack>(QStringLiteral("HistoryBack"))
            .Method<&C::HistoryPrev>(QStringLiteral("HistoryPrev"))
            .Method<&C::HistoryEnableBack>(QStringLiteral("HistoryEnableBack"))
            .Method<&C::HistoryEnablePrev>(QStringLiteral("HistoryEnablePrev"))
            .Method<&C::Open>(QStringLiteral("Open"))
            .Method<&C::Count>(QStringLiteral("Count"))
            .Method<&C::SelectAtNum>(QStringLiteral("SelectAtNum"))
            .Method<&C::SetArchive>(QStringLiteral("SetArchive"))
            .Method<&C::Viewer_OpenNewViewer>(QStringLiteral("Viewer_OpenNewViewer"))
            .Method<&C::Viewer_Count>(QStringLiteral("Viewer_Count"))
            .Method<&C::Viewer_SelectAtIndex>(QStringLiteral("Viewer_SelectAtIndex"))
            .Method<&C::Constructor>(QStringLiteral("Constructor"))
            .Method<&C::Func_CreateFolder>(QStringLiteral("Func_CreateFolder"))
            .Method<&C::Func_CreatePreview>(QStringLiteral("Func_CreatePreview"))
            .Method<&C::Func_RemoveSelectionFromPickup>(QStringLiteral("Func_RemoveSelectionFromPickup"))
            .Method<&C::Func_ExchangeSelectionImgType>(QStringLiteral("Func_ExchangeSelectionImgType"))
            .Method<&C::Func_ExportSelection>(QStringLiteral("Func_ExportSelection"))
            .Method<&C::Func_PrintSelection>(QStringLiteral("Func_PrintSelection"))
            .Method<&C::Func_PrintFolder>(QStringLiteral("Func_PrintFolder"))
            .Method<&C::Func_SetSelectionLabel>(QStringLiteral("Func_SetSelectionLabel"))
            .Method<&C::Func_SlideShow>(QStringLiteral("Func_SlideShow"))
            .Method<&C::Func_TrashSelection>(QStringLiteral("Func_TrashSelection"))
            .Method<&C::Func_OpenSelection>(QStringLiteral("Func_OpenSelection"))
            .Build();
    return *c;
}

// A closed viewer may still sit in Target, so both null and IsClosed are checked, on every call.
// The result is a shared reference of its own: the caller's viewer stays alive even if Target
// changes meanwhile. The function name is passed on to the thread check.
ViewerInterfaceRef KSFolderViewerContext::Live(const char* function) const {
    RequireMainThread(function);
    return Target && !Target->IsClosed() ? Target : nullptr;
}

// Target becomes null when no suitable viewer is in front; the functions that go through Live then
// have no effect until another one is chosen.
void KSFolderViewerContext::Constructor() {
    RequireMainThread("Constructor");
    Target = AsController(FolderViewerMng::GetFrontViewer());
}

QByteArray KSFolderViewerContext::Folder() {
    const ViewerInterfaceRef viewer = Live("Folder");
    return viewer ? ExistingFolderOf(viewer).PathBytes() : QByteArray();
}

// Zero stands for no viewer and no folder as well as for an empty folder; a script can't tell them
// apart by this.
int64_t KSFolderViewerContext::Count() {
    const ViewerInterfaceRef viewer = Live("Count");
    if (!viewer) return 0;
    const KavioFolderRef folder = viewer->Folder();
    return folder ? folder->Count() : 0;
}

// The viewer is touched last: a path that names nothing, or a folder that can't be made, leaves it
// showing what it showed.
void KSFolderViewerContext::Open(const QByteArray& path) {
    const ViewerInterfaceRef viewer = Live("Open");
    if (!viewer) return;
    const FolderItem item = ItemAtPath(path);
    if (item.IsNull()) return;
    const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForWindow(item);
    if (!folder) return;
    viewer->Open(folder);
}

void KSFolderViewerContext::SelectAtNum(int64_t number, bool add) {
    const ViewerInterfaceRef viewer = Live("SelectAtNum");
    if (!viewer) return;
    viewer->SelectAtNum(number, add, true);
    // The grid draws the selection in its cells: the panels are drawn again,
    // not only the window's members brought in line with the status.
    viewer->Redraw(true);
}

void KSFolderViewerContext::HistoryBack() {
    if (const ViewerInterfaceRef viewer = Live("HistoryBack")) viewer->History_Back();
}

void KSFolderViewerContext::HistoryPrev() {
    if (const ViewerInterfaceRef viewer = Live("HistoryPrev")) viewer->History_Prev();
}

bool KSFolderViewerContext::HistoryEnableBack() {
    const ViewerInterfaceRef viewer = Live("HistoryEnableBack");
    if (!viewer) return false;
    bool back = false, forward = false;
    viewer->History_Enable(back, forward);
    return back;
}

// Prev is the forward direction here: this answers the second flag of History_Enable,
// HistoryEnableBack the first.
bool KSFolderViewerContext::HistoryEnablePrev() {
    const ViewerInterfaceRef viewer = Live("HistoryEnablePrev");
    if (!viewer) return false;
    bool back = false, forward = false;
    viewer->History_Enable(back, forward);
    return forward;
}

QByteArray KSFolderViewerContext::Archive() {
    const ViewerInterfaceRef viewer = Live("Archive");
    if (!viewer) return QByteArray();
    return DictionaryServices::Dictionary_Description(viewer->GetArchiveViewer(false));
}

// Malformed bytes don't end the call: SetArchiveViewer then gets null and the redraw still
// follows. Exceptions of other types go on to the caller.
void KSFolderViewerContext::SetArchive(const QByteArray& archive) {
    const ViewerInterfaceRef viewer = Live("SetArchive");
    if (!viewer) return;
    DictionaryRef state;
    try {
        state = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    } catch (const RuntimeException&) {
        // Malformed bytes are no archive: nothing to restore.
        state = nullptr;
    }
    viewer->SetArchiveViewer(state);
    viewer->Redraw();
}

// Asks the manager and not the target, so it works without a live Target too.
int64_t KSFolderViewerContext::Viewer_Count() {
    RequireMainThread("Viewer_Count");
    return FolderViewerMng::ViewerMng_CountViewer();
}

// Target is replaced even when the index yields no suitable viewer. It is null then, and the
// former target is not restored.
void KSFolderViewerContext::Viewer_SelectAtIndex(int64_t index) {
    RequireMainThread("Viewer_SelectAtIndex");
    Target = AsController(FolderViewerMng::ViewerMng_GetViewerAtIndex(index));
    if (Target) Target->Show();
}

// Leaves Target alone: the functions that follow still act on the former viewer until the script
// selects another.
void KSFolderViewerContext::Viewer_OpenNewViewer(const QByteArray& path) {
    RequireMainThread("Viewer_OpenNewViewer");
    const FolderItem item = ItemAtPath(path);
    if (item.IsNull()) return;
    FolderViewerMng::OpenNewFolderViewer(item);
}

// The local reference keeps the viewer alive through its own Close, even once Target lets go of
// it.
void KSFolderViewerContext::Viewer_Close() {
    const ViewerInterfaceRef viewer = Live("Viewer_Close");
    if (!viewer) return;
    viewer->Close();
    Target = nullptr;
    // Asked only after Close, since before it the front viewer could be the very one being closed.
    // A script that goes on, or closes again, then acts on the viewer found here, if there is one.
    Target = AsController(FolderViewerMng::GetFrontViewer());
}

// Answers the name FindName settled on, which can differ from the one asked for, so a script
// should go on with the result. It is empty when there is no live viewer or its folder was last
// seen missing.
QString KSFolderViewerContext::Func_CreateFolder(const QString& name) {
    const ViewerInterfaceRef viewer = Live("Func_CreateFolder");
    if (!viewer) return QString();
    const FolderItem folder = ExistingFolderOf(viewer);
    if (folder.IsNull()) return QString();
    const QString freeName = FileAction::FindName(folder, name, QString());
    ViewerOptionalFuncsInterface::ViewerOFI_CreateFolder(viewer, freeName);
    viewer->Redraw();
    return freeName;
}

void KSFolderViewerContext::Func_CreatePreview() {
    const ViewerInterfaceRef viewer = Live("Func_CreatePreview");
    if (!viewer) return;
    ViewerOptionalFuncsInterface::ViewerOFI_CreatePreview(viewer);
    viewer->Redraw();
}

void KSFolderViewerContext::Func_RemoveSelectionFromPickup() {
    const ViewerInterfaceRef viewer = Live("Func_RemoveSelectionFromPickup");
    if (!viewer) return;
    // The operation is taken from Current() at the time of the call and not kept here; its name
    // goes along as text. The other Func_ functions that use Ops::Call follow the same pattern.
    Ops::Call(Ops::Current().DelFromPickup, "DelFromPickup", viewer);
    viewer->Redraw();
}

void KSFolderViewerContext::Func_ExchangeSelectionImgType(const QString& format) {
    const ViewerInterfaceRef viewer = Live("Func_ExchangeSelectionImgType");
    if (!viewer) return;
    Ops::Call(Ops::Current().ExchangeTo, "ExchangeTo", viewer, format);
    viewer->Redraw();
}

// Unlike the functions that change the selected items, exporting, printing, the slide show and
// opening ask for no redraw here.
void KSFolderViewerContext::Func_ExportSelection() {
    if (const ViewerInterfaceRef viewer = Live("Func_ExportSelection"))
        Ops::Call(Ops::Current().ExportPicture, "ExportPicture", viewer);
}

void KSFolderViewerContext::Func_PrintSelection() {
    if (const ViewerInterfaceRef viewer = Live("Func_PrintSelection"))
        Ops::Call(Ops::Current().PrintSelection, "PrintSelection", viewer);
}

void KSFolderViewerContext::Func_PrintFolder() {
    if (const ViewerInterfaceRef viewer = Live("Func_PrintFolder"))
        Ops::Call(Ops::Current().PrintKavioFolder, "PrintKavioFolder", viewer);
}

// The label goes to the operation as the script gave it; no range is checked here.
void KSFolderViewerContext::Func_SetSelectionLabel(int64_t label) {
    const ViewerInterfaceRef viewer = Live("Func_SetSelectionLabel");
    if (!viewer) return;
    Ops::Call(Ops::Current().SetLabel, "SetLabel", viewer, label);
    viewer->Redraw();
}

void KSFolderViewerContext::Func_SlideShow() {
    if (const ViewerInterfaceRef viewer = Live("Func_SlideShow")) Ops::Call(Ops::Current().SlideShow, "SlideShow", viewer);
}

void KSFolderViewerContext::Func_TrashSelection() {
    const ViewerInterfaceRef viewer = Live("Func_TrashSelection");
    if (!viewer) return;
    Ops::Call(Ops::Current().TrashAll, "TrashAll", viewer);
    viewer->Redraw();
}

void KSFolderViewerContext::Func_OpenSelection() {
    if (const ViewerInterfaceRef viewer = Live("Func_OpenSelection")) Ops::Call(Ops::Current().Open, "Open", viewer, false);
}

} // namespace kavio
