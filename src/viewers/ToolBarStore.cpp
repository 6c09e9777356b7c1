#include "viewers/ToolBarStore.h"

#include "core/errors/ErrMng.h"

namespace kavio::ToolBarStoreMaker {

namespace {
Maker& Slot() {
    static Maker maker;
    return maker;
}
} // namespace

void SetMaker(Maker maker) { Slot() = std::move(maker); }

ToolBarStoreRef Make(const KavioFolderRef& folder, const QString& stylePackage) {
    const Maker maker = Slot();
    if (!maker) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("No toolbar store can be made: none is registered"));
        return nullptr;
    }
    return maker(folder, stylePackage);
}

} // namespace kavio::ToolBarStoreMaker
