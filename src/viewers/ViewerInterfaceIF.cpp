#include "viewers/ViewerInterfaceIF.h"

#include "core/errors/ErrMng.h"

namespace kavio::ViewerFactory {

namespace {
Maker& Slot() {
    static Maker maker;
    return maker;
}
} // namespace

void SetMaker(Maker maker) { Slot() = std::move(maker); }

bool HasMaker() { return bool(Slot()); }

ViewerRef Make() {
    const Maker maker = Slot();
    if (!maker) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("No folder viewer can be made: none is registered"));
        return nullptr;
    }
    return maker();
}

} // namespace kavio::ViewerFactory
