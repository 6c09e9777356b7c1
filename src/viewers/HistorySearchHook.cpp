#include "viewers/HistorySearchHook.h"

namespace kavio::HistorySearchHook {

namespace {

AddHook& Slot() {
    static AddHook hook;
    return hook;
}

} // namespace

void SetAddHook(AddHook hook) { Slot() = std::move(hook); }

bool Add(const FolderItem& item) {
    const AddHook hook = Slot(); // a call may replace the slot
    if (!hook) return false;
    hook(item);
    return true;
}

} // namespace kavio::HistorySearchHook
