/*
 * Holds the one maker of folder windows for the program: SetMaker stores it, and Make fetches and
 * calls it, giving nullptr while none is set.
 */
#include "folderview/commands/ViewerBaseWindowIF.h"

#include "viewers/HookSlot.h"

namespace kavio::ViewerWindowFactory {

namespace {
HookSlot<Maker>& Slot() {
    // Built on first use, so registering during static initialisation finds it ready.
    static HookSlot<Maker> slot;
    return slot;
}
} // namespace

void SetMaker(Maker maker) { Slot().Set(std::move(maker)); }

bool HasMaker() { return Slot().IsSet(); }

ViewerBaseWindowIF* Make() {
    // Read once, so the test and the call see the same maker.
    const Maker maker = Slot().Get(QStringLiteral("ViewerInterface"),
                                   QStringLiteral("No folder window can be made: none is registered"));
    return maker ? maker() : nullptr;
}

} // namespace kavio::ViewerWindowFactory
