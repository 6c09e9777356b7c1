#include "viewers/ViewerCommandHooks.h"

#include "core/errors/ErrMng.h"

namespace kavio::ViewerCommandHooks {

namespace {

OpenHook& OpenSlot() {
    static OpenHook hook;
    return hook;
}

EditNameHook& EditNameSlot() {
    static EditNameHook hook;
    return hook;
}

void LogMissing(const char* command) {
    ErrMng::LogError(QStringLiteral("ViewerOptionalFuncsInterface"),
                     QString::fromLatin1(command) + QStringLiteral(": not available, nothing done"));
}

} // namespace

void SetOpenHook(OpenHook hook) { OpenSlot() = std::move(hook); }

void SetEditNameHook(EditNameHook hook) { EditNameSlot() = std::move(hook); }

bool ViewerOFI_Open(const ViewerRef& viewer, bool inNewTab) {
    const OpenHook hook = OpenSlot();
    if (!hook) {
        LogMissing("ViewerOFI_Open");
        return false;
    }
    hook(viewer, inNewTab);
    return true;
}

bool ViewerOFI_EditName(const ViewerRef& viewer, const KavioFileRef& file, const QString& text) {
    const EditNameHook hook = EditNameSlot();
    if (!hook) {
        LogMissing("ViewerOFI_EditName");
        return false;
    }
    hook(viewer, file, text);
    return true;
}

} // namespace kavio::ViewerCommandHooks
