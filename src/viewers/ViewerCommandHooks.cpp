/*
 * Routes each folder-window command to a function registered at run time. Commands with their own
 * argument lists have one slot per Id, reached through a template, while those that take only the
 * viewer share a map keyed by ViewerCommand. The ViewerOFI_ functions go through CallHook, and
 * RunCommand does the same lookup on the map; both hand the slot a log text for the case that no
 * hook is set. The slots are process-wide, so a registration affects every later caller.
 */
#include "viewers/ViewerCommandHooks.h"

#include "viewers/HookSlot.h"

#include <map>
#include <type_traits>
#include <utility>

namespace kavio::ViewerCommandHooks {

namespace {

const QString kViewerCommandHooksSender = QStringLiteral("ViewerOptionalFuncsInterface");

QString Missing(const QString& command) { return command + QStringLiteral(": not available, nothing done"); }

// Several hooks share a function type: each has its own id.
enum Id { kOpen, kEditName, kSetViewType, kCreateImgFile, kCreateFolder, kExchangeTo, kPasteImg, kCopyInfo };

// One slot per hook, made on first use.
template <Id id, class Fn>
HookSlot<Fn>& ViewerCommandHooksSlot() {
    // Each pair of Id and Fn has its own static. CreateFolderHook and ExchangeToHook are the same
    // type, so without the Id they would overwrite each other. Setter and caller must name the
    // same pair, or the caller looks in a different, empty slot.
    static HookSlot<Fn> slot;
    return slot;
}

std::map<ViewerCommand, HookSlot<ViewerHook>>& ViewerSlots() {
    static std::map<ViewerCommand, HookSlot<ViewerHook>> slots;
    return slots;
}

// Gives the command name for the log line only; the lookup itself uses the enum value.
QString NameOf(ViewerCommand command) {
    switch (command) {
    case ViewerCommand::QuickLook: return QStringLiteral("ViewerOFI_QuickLook");
    case ViewerCommand::TrashAll: return QStringLiteral("ViewerOFI_TrashAll");
    case ViewerCommand::DelFromPickup: return QStringLiteral("ViewerOFI_DelFromPickup");
    case ViewerCommand::Duplicate: return QStringLiteral("ViewerOFI_Duplicate");
    case ViewerCommand::CopyFirstImgToClipboard: return QStringLiteral("ViewerOFI_CopyFirstImgToClipboard");
    case ViewerCommand::ShowInFinder: return QStringLiteral("ViewerOFI_ShowInFinder");
    case ViewerCommand::ShowRoot: return QStringLiteral("ViewerOFI_ShowRoot");
    case ViewerCommand::PrintKavioFolder: return QStringLiteral("ViewerOFI_PrintKavioFolder");
    case ViewerCommand::PrintSelection: return QStringLiteral("ViewerOFI_PrintSelection");
    }
    // Reached only by a value outside the enumerators, for example one made by a cast.
    return QStringLiteral("ViewerOFI");
}

// Calls the registered hook of type Fn with the arguments; false, logged,
// when none is registered.
template <Id id, class Fn, class... Args>
bool CallHook(const char* command, Args&&... args) {
    // The hook is copied out of its slot, so it may register a replacement for itself while
    // running. The log text is built on every call, even when a hook is found.
    const Fn hook = ViewerCommandHooksSlot<id, Fn>().Get(kViewerCommandHooksSender, Missing(QString::fromLatin1(command)));
    if (!hook) return false;
    // decltype does not evaluate the call, so the arguments are forwarded only once, in the branch
    // that is compiled. A void hook such as OpenHook has no answer to pass on, so having run
    // counts as true; a bool hook's own answer is returned.
    if constexpr (std::is_void_v<decltype(hook(std::forward<Args>(args)...))>) {
        hook(std::forward<Args>(args)...);
        return true;
    } else {
        return hook(std::forward<Args>(args)...);
    }
}

} // namespace

void SetOpenHook(OpenHook hook) { ViewerCommandHooksSlot<kOpen, OpenHook>().Set(std::move(hook)); }
void SetEditNameHook(EditNameHook hook) { ViewerCommandHooksSlot<kEditName, EditNameHook>().Set(std::move(hook)); }
// operator[] creates the command's slot on its first registration; a later one for the same
// command reuses it.
void SetViewerHook(ViewerCommand command, ViewerHook hook) { ViewerSlots()[command].Set(std::move(hook)); }
void SetSetViewTypeHook(SetViewTypeHook hook) { ViewerCommandHooksSlot<kSetViewType, SetViewTypeHook>().Set(std::move(hook)); }
void SetCreateImgFileHook(CreateImgFileHook hook) { ViewerCommandHooksSlot<kCreateImgFile, CreateImgFileHook>().Set(std::move(hook)); }
void SetCreateFolderHook(CreateFolderHook hook) { ViewerCommandHooksSlot<kCreateFolder, CreateFolderHook>().Set(std::move(hook)); }
void SetExchangeToHook(ExchangeToHook hook) { ViewerCommandHooksSlot<kExchangeTo, ExchangeToHook>().Set(std::move(hook)); }
void SetPasteImgHook(PasteImgHook hook) { ViewerCommandHooksSlot<kPasteImg, PasteImgHook>().Set(std::move(hook)); }
void SetCopyInfoHook(CopyInfoHook hook) { ViewerCommandHooksSlot<kCopyInfo, CopyInfoHook>().Set(std::move(hook)); }

bool ViewerOFI_Open(const ViewerRef& viewer, bool inNewTab) {
    return CallHook<kOpen, OpenHook>("ViewerOFI_Open", viewer, inNewTab);
}

bool ViewerOFI_EditName(const ViewerRef& viewer, const KavioFileRef& file, const QString& text) {
    return CallHook<kEditName, EditNameHook>("ViewerOFI_EditName", viewer, file, text);
}

bool RunCommand(ViewerCommand command, const ViewerRef& viewer) {
    // Asking for a command that was never registered also adds an empty slot to the map, so this
    // lookup can modify it.
    const ViewerHook hook = ViewerSlots()[command].Get(kViewerCommandHooksSender, Missing(NameOf(command)));
    return hook ? hook(viewer) : false;
}

bool ViewerOFI_SetViewType(const ViewerRef& viewer, const QString& viewType) {
    return CallHook<kSetViewType, SetViewTypeHook>("ViewerOFI_SetViewType", viewer, viewType);
}

bool ViewerOFI_CreateImgFile(const ViewerRef& viewer, const Picture& picture) {
    return CallHook<kCreateImgFile, CreateImgFileHook>("ViewerOFI_CreateImgFile", viewer, picture);
}

bool ViewerOFI_CreateFolder(const ViewerRef& viewer, const QString& name) {
    return CallHook<kCreateFolder, CreateFolderHook>("ViewerOFI_CreateFolder", viewer, name);
}

bool ViewerOFI_ExchangeTo(const ViewerRef& viewer, const QString& format) {
    return CallHook<kExchangeTo, ExchangeToHook>("ViewerOFI_ExchangeTo", viewer, format);
}

bool ViewerOFI_PasteImg(const ViewerRef& viewer, bool special) {
    return CallHook<kPasteImg, PasteImgHook>("ViewerOFI_PasteImg", viewer, special);
}

// CopyInfoHook returns void, so true means that the hook ran, not that the clipboard changed.
bool ViewerOFI_CopyInfoToClipboard(const ViewerRef& viewer, KavioFolderMng::KavioFolderSortKey key) {
    return CallHook<kCopyInfo, CopyInfoHook>("ViewerOFI_CopyInfoToClipboard", viewer, key);
}

} // namespace kavio::ViewerCommandHooks
