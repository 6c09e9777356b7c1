/*
 * Keeps the registered folder viewer maker in one slot, shared by SetMaker, HasMaker and Make.
 */
#include "viewers/ViewerInterfaceIF.h"

#include "viewers/HookSlot.h"

namespace kavio::ViewerFactory {

namespace {
// Built on first use, so registration works even during another file's static initialisation.
HookSlot<Maker>& ViewerInterfaceIFSlot() {
    static HookSlot<Maker> slot;
    return slot;
}
} // namespace

void SetMaker(Maker maker) { ViewerInterfaceIFSlot().Set(std::move(maker)); }

bool HasMaker() { return ViewerInterfaceIFSlot().IsSet(); }

ViewerRef Make() {
    const Maker maker =
        ViewerInterfaceIFSlot().Get(QStringLiteral("ViewerMng"), QStringLiteral("No folder viewer can be made: none is registered"));
    return maker ? maker() : nullptr;
}

} // namespace kavio::ViewerFactory
