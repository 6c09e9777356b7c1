/*
 * Keeps one process-wide slot for each hook type and sends every request through the slot that its
 * type selects. Providers fill the slots through the setters, and the menu pass asks the Has
 * functions, which only test a slot. A request takes the hook out into a local variable, runs it
 * if there is one, and otherwise falls back to its own "not done" answer. The slots are shared by
 * all windows, so a hook registered once serves each of them.
 */
#include "folderview/commands/ofi/ViewerOFIHooks.h"

#include "viewers/HookSlot.h"

#include <type_traits>

namespace kavio::ViewerOFIHooks {

namespace {

const QString kViewerOFIHooksSender = QStringLiteral("ViewerOptionalFuncsInterface");

// Missing("WinCreateIcon") gives "WinCreateIcon: not available, nothing done". The text is built
// on each request, even when a hook is registered.
QString Missing(const char* service) {
    return QString::fromLatin1(service) + QStringLiteral(": not available, nothing done");
}

// One slot per hook; the hook's type names it (each type is distinct).
template <class Fn>
HookSlot<Fn>& ViewerOFIHooksSlot() {
    // Built on first use, so a setter may run during static initialisation of another file.
    static HookSlot<Fn> slot;
    return slot;
}
// Hooks are told apart by signature alone: two aliases of one std::function type would share a
// slot, and setting one would replace the other. A new hook needs a signature of its own.
static_assert(!std::is_same_v<RenameSheetHook, SlideshowHook> && !std::is_same_v<SlideshowHook, InfoWindowHook> &&
              !std::is_same_v<InfoWindowVisibleHook, InfoWindowHook> && !std::is_same_v<SlideshowHook, SlideshowListHook>);

} // namespace

void SetRenameSheetHook(RenameSheetHook hook) { ViewerOFIHooksSlot<RenameSheetHook>().Set(std::move(hook)); }
void SetIconMakerHook(IconMakerHook hook) { ViewerOFIHooksSlot<IconMakerHook>().Set(std::move(hook)); }
void SetSlideshowHook(SlideshowHook hook) { ViewerOFIHooksSlot<SlideshowHook>().Set(std::move(hook)); }
void SetSlideshowListHook(SlideshowListHook hook) { ViewerOFIHooksSlot<SlideshowListHook>().Set(std::move(hook)); }
void SetGoFolderHook(GoFolderHook hook) { ViewerOFIHooksSlot<GoFolderHook>().Set(std::move(hook)); }
void SetInfoWindowHook(InfoWindowHook hook) { ViewerOFIHooksSlot<InfoWindowHook>().Set(std::move(hook)); }
void SetInfoWindowVisibleHook(InfoWindowVisibleHook hook) { ViewerOFIHooksSlot<InfoWindowVisibleHook>().Set(std::move(hook)); }
void SetExportSettingsHook(ExportSettingsHook hook) { ViewerOFIHooksSlot<ExportSettingsHook>().Set(std::move(hook)); }

bool HasRenameSheet() { return ViewerOFIHooksSlot<RenameSheetHook>().IsSet(); }
bool HasIconMaker() { return ViewerOFIHooksSlot<IconMakerHook>().IsSet(); }
bool HasSlideshow() { return ViewerOFIHooksSlot<SlideshowHook>().IsSet(); }
bool HasSlideshowList() { return ViewerOFIHooksSlot<SlideshowListHook>().IsSet(); }
bool HasGoFolder() { return ViewerOFIHooksSlot<GoFolderHook>().IsSet(); }
bool HasInfoWindow() { return ViewerOFIHooksSlot<InfoWindowHook>().IsSet(); }

bool OpenRenameSheet(QWidget* window, const KavioFileRef& file, const QString& text) {
    // The local copy keeps the function alive while it runs, even if the hook clears or replaces
    // its own slot.
    const RenameSheetHook hook = ViewerOFIHooksSlot<RenameSheetHook>().Get(kViewerOFIHooksSender, Missing("FNameEditor.OpenEditor"));
    if (!hook) return false;
    hook(window, file, text);
    return true;
}

TaskRef RequestIconTask(QWidget* window, const std::vector<KavioFileRef>& files, bool* ran) {
    const IconMakerHook hook = ViewerOFIHooksSlot<IconMakerHook>().Get(kViewerOFIHooksSender, Missing("WinCreateIcon"));
    // Tells the two nullptr answers apart: true with nullptr means the user cancelled, false means
    // no hook ran. It is written before the call, so it holds even if the hook throws.
    if (ran) *ran = bool(hook);
    return hook ? hook(window, files) : nullptr;
}

bool OpenSlideshow(const KavioFolderRef& folder) {
    const SlideshowHook hook = ViewerOFIHooksSlot<SlideshowHook>().Get(kViewerOFIHooksSender, Missing("MivoSlideshowMng.OpenSlideshow"));
    if (!hook) return false;
    hook(folder);
    return true;
}

bool OpenSlideshowList(const KFListRef& files) {
    const SlideshowListHook hook =
        ViewerOFIHooksSlot<SlideshowListHook>().Get(kViewerOFIHooksSender, Missing("MivoSlideshowMng.OpenSlideshow"));
    if (!hook) return false;
    hook(files);
    return true;
}

FolderItem OpenFolderSelector(const QString& text, QWidget* window, const FolderItem& base) {
    const GoFolderHook hook = ViewerOFIHooksSlot<GoFolderHook>().Get(kViewerOFIHooksSender, Missing("HistorySearch.OpenSelector"));
    // A cancelled dialog and a missing hook both give the nil item; HasGoFolder tells them apart.
    return hook ? hook(text, window, base) : FolderItem();
}

bool SetInfoWindowVisible(bool visible) {
    const InfoWindowHook hook =
        ViewerOFIHooksSlot<InfoWindowHook>().Get(kViewerOFIHooksSender, Missing("FileInfoViewerMng.FInfoViewer_SetVisible"));
    if (!hook) return false;
    // The answer says that the hook ran, not that the window is shown: hiding it also returns
    // true.
    hook(visible);
    return true;
}

bool IsInfoWindowVisible() {
    // Asked on every menu pass: no log line while nothing is registered.
    if (!ViewerOFIHooksSlot<InfoWindowVisibleHook>().IsSet()) return false;
    const InfoWindowVisibleHook hook = ViewerOFIHooksSlot<InfoWindowVisibleHook>().Get(kViewerOFIHooksSender, QString());
    return hook && hook();
}

bool RequestExportSettings(KavioGraphicsExporter& exporter, const Picture& picture, QWidget* window) {
    // No dialog yet: the settings stand as they are, as if confirmed.
    if (!ViewerOFIHooksSlot<ExportSettingsHook>().IsSet()) return true;
    const ExportSettingsHook hook = ViewerOFIHooksSlot<ExportSettingsHook>().Get(kViewerOFIHooksSender, QString());
    // Called without a test because the slot was just found set; an empty std::function would
    // throw here.
    return hook(exporter, picture, window);
}

void ClearAll() {
    // The slots outlive a test, so a hook added above needs its line here too, or a fake would
    // stay registered for the next test.
    SetRenameSheetHook(nullptr);
    SetIconMakerHook(nullptr);
    SetSlideshowHook(nullptr);
    SetSlideshowListHook(nullptr);
    SetGoFolderHook(nullptr);
    SetInfoWindowHook(nullptr);
    SetInfoWindowVisibleHook(nullptr);
    SetExportSettingsHook(nullptr);
}

} // namespace kavio::ViewerOFIHooks
