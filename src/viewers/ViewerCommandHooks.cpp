#include "viewers/ViewerCommandHooks.h"

#include "viewers/HookSlot.h"

namespace kavio::ViewerCommandHooks {

namespace {

HookSlot<OpenHook>& OpenSlot() {
    static HookSlot<OpenHook> slot;
    return slot;
}

HookSlot<EditNameHook>& EditNameSlot() {
    static HookSlot<EditNameHook> slot;
    return slot;
}

QString Missing(const char* command) {
    return QString::fromLatin1(command) + QStringLiteral(": not available, nothing done");
}

const QString kSender = QStringLiteral("ViewerOptionalFuncsInterface");

} // namespace

void SetOpenHook(OpenHook hook) { OpenSlot().Set(std::move(hook)); }

void SetEditNameHook(EditNameHook hook) { EditNameSlot().Set(std::move(hook)); }

bool ViewerOFI_Open(const ViewerRef& viewer, bool inNewTab) {
    const OpenHook hook = OpenSlot().Get(kSender, Missing("ViewerOFI_Open"));
    if (!hook) return false;
    hook(viewer, inNewTab);
    return true;
}

bool ViewerOFI_EditName(const ViewerRef& viewer, const KavioFileRef& file, const QString& text) {
    const EditNameHook hook = EditNameSlot().Get(kSender, Missing("ViewerOFI_EditName"));
    if (!hook) return false;
    hook(viewer, file, text);
    return true;
}

} // namespace kavio::ViewerCommandHooks
