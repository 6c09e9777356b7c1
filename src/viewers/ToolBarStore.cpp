/*
 * Keeps the registered toolbar store maker in one process-wide slot, which SetMaker fills and Make
 * reads.
 */
#include "viewers/ToolBarStore.h"

#include "viewers/HookSlot.h"

namespace kavio::ToolBarStoreMaker {

namespace {
HookSlot<Maker>& ToolBarStoreSlot() {
    static HookSlot<Maker> slot;
    return slot;
}
} // namespace

void SetMaker(Maker maker) { ToolBarStoreSlot().Set(std::move(maker)); }

ToolBarStoreRef Make(const KavioFolderRef& folder, const QString& stylePackage) {
    // A local copy, so a maker that calls SetMaker does not destroy itself mid-call.
    const Maker maker =
        ToolBarStoreSlot().Get(QStringLiteral("ViewerMng"), QStringLiteral("No toolbar store can be made: none is registered"));
    return maker ? maker(folder, stylePackage) : nullptr;
}

} // namespace kavio::ToolBarStoreMaker
