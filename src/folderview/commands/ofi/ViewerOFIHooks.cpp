#include "folderview/commands/ofi/ViewerOFIHooks.h"

#include "viewers/HookSlot.h"

#include <type_traits>

namespace kavio::ViewerOFIHooks {

namespace {

const QString kSender = QStringLiteral("ViewerOptionalFuncsInterface");

QString Missing(const char* service) {
    return QString::fromLatin1(service) + QStringLiteral(": not available, nothing done");
}

// One slot per hook; the hook's type names it (each type is distinct).
template <class Fn>
HookSlot<Fn>& Slot() {
    static HookSlot<Fn> slot;
    return slot;
}
static_assert(!std::is_same_v<RenameSheetHook, SlideshowHook> && !std::is_same_v<SlideshowHook, InfoWindowHook> &&
              !std::is_same_v<InfoWindowVisibleHook, InfoWindowHook>);

} // namespace

void SetRenameSheetHook(RenameSheetHook hook) { Slot<RenameSheetHook>().Set(std::move(hook)); }
void SetIconMakerHook(IconMakerHook hook) { Slot<IconMakerHook>().Set(std::move(hook)); }
void SetSlideshowHook(SlideshowHook hook) { Slot<SlideshowHook>().Set(std::move(hook)); }
void SetGoFolderHook(GoFolderHook hook) { Slot<GoFolderHook>().Set(std::move(hook)); }
void SetInfoWindowHook(InfoWindowHook hook) { Slot<InfoWindowHook>().Set(std::move(hook)); }
void SetInfoWindowVisibleHook(InfoWindowVisibleHook hook) { Slot<InfoWindowVisibleHook>().Set(std::move(hook)); }
void SetExportSettingsHook(ExportSettingsHook hook) { Slot<ExportSettingsHook>().Set(std::move(hook)); }

bool HasRenameSheet() { return Slot<RenameSheetHook>().IsSet(); }
bool HasIconMaker() { return Slot<IconMakerHook>().IsSet(); }
bool HasSlideshow() { return Slot<SlideshowHook>().IsSet(); }
bool HasGoFolder() { return Slot<GoFolderHook>().IsSet(); }
bool HasInfoWindow() { return Slot<InfoWindowHook>().IsSet(); }

bool OpenRenameSheet(QWidget* window, const KavioFileRef& file, const QString& text) {
    const RenameSheetHook hook = Slot<RenameSheetHook>().Get(kSender, Missing("FNameEditor.OpenEditor"));
    if (!hook) return false;
    hook(window, file, text);
    return true;
}

TaskRef RequestIconTask(QWidget* window, const std::vector<KavioFileRef>& files, bool* ran) {
    const IconMakerHook hook = Slot<IconMakerHook>().Get(kSender, Missing("WinCreateIcon"));
    if (ran) *ran = bool(hook);
    return hook ? hook(window, files) : nullptr;
}

bool OpenSlideshow(const KavioFolderRef& folder) {
    const SlideshowHook hook = Slot<SlideshowHook>().Get(kSender, Missing("MivoSlideshowMng.OpenSlideshow"));
    if (!hook) return false;
    hook(folder);
    return true;
}

FolderItem OpenFolderSelector(const QString& text, QWidget* window, const FolderItem& base) {
    const GoFolderHook hook = Slot<GoFolderHook>().Get(kSender, Missing("HistorySearch.OpenSelector"));
    return hook ? hook(text, window, base) : FolderItem();
}

bool SetInfoWindowVisible(bool visible) {
    const InfoWindowHook hook =
        Slot<InfoWindowHook>().Get(kSender, Missing("FileInfoViewerMng.FInfoViewer_SetVisible"));
    if (!hook) return false;
    hook(visible);
    return true;
}

bool IsInfoWindowVisible() {
    // Asked on every menu pass: no log line while nothing is registered.
    if (!Slot<InfoWindowVisibleHook>().IsSet()) return false;
    const InfoWindowVisibleHook hook = Slot<InfoWindowVisibleHook>().Get(kSender, QString());
    return hook && hook();
}

bool RequestExportSettings(KavioGraphicsExporter& exporter, const Picture& picture, QWidget* window) {
    // No dialog yet: the settings stand as they are, as if confirmed.
    if (!Slot<ExportSettingsHook>().IsSet()) return true;
    const ExportSettingsHook hook = Slot<ExportSettingsHook>().Get(kSender, QString());
    return hook(exporter, picture, window);
}

void ClearAll() {
    SetRenameSheetHook(nullptr);
    SetIconMakerHook(nullptr);
    SetSlideshowHook(nullptr);
    SetGoFolderHook(nullptr);
    SetInfoWindowHook(nullptr);
    SetInfoWindowVisibleHook(nullptr);
    SetExportSettingsHook(nullptr);
}

} // namespace kavio::ViewerOFIHooks
