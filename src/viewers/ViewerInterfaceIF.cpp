#include "viewers/ViewerInterfaceIF.h"

#include "viewers/HookSlot.h"

namespace kavio::ViewerFactory {

namespace {
HookSlot<Maker>& Slot() {
    static HookSlot<Maker> slot;
    return slot;
}
} // namespace

void SetMaker(Maker maker) { Slot().Set(std::move(maker)); }

bool HasMaker() { return Slot().IsSet(); }

ViewerRef Make() {
    const Maker maker =
        Slot().Get(QStringLiteral("ViewerMng"), QStringLiteral("No folder viewer can be made: none is registered"));
    return maker ? maker() : nullptr;
}

} // namespace kavio::ViewerFactory
