#include "viewers/PictureViewerAccess.h"

#include "core/errors/ErrMng.h"

#include <utility>

namespace kavio::PictureViewerAccess {

namespace {

PictureViewerRegistryRef& Slot() {
    static PictureViewerRegistryRef registry;
    return registry;
}

const QString kSender = QStringLiteral("PictureViewerMng");

} // namespace

void SetRegistry(PictureViewerRegistryRef registry) { Slot() = std::move(registry); }

PictureViewerRegistryRef Registry() { return Slot(); }

int64_t CountViewer() {
    const PictureViewerRegistryRef registry = Slot();
    return registry ? registry->CountViewer() : 0;
}

ItemStatusTableRef StatusTableAt(int64_t index) {
    const PictureViewerRegistryRef registry = Slot();
    return registry ? registry->StatusTableAt(index) : nullptr;
}

bool ActivateViewerForStatus(const ItemStatusRef& status) {
    const PictureViewerRegistryRef registry = Slot();
    if (!registry) {
        ErrMng::LogError(kSender, QStringLiteral("ActivateViewerForStatus: no picture viewer"));
        return false;
    }
    return registry->ActivateViewerForStatus(status);
}

bool OpenBackground(const FList& pictures) {
    const PictureViewerRegistryRef registry = Slot();
    if (!registry) {
        QStringList paths;
        for (const FolderItem& item : pictures.GetFiles()) paths << item.NativePath();
        ErrMng::LogError(kSender, QStringLiteral("OpenBackground: no picture viewer; not opened: ") +
                                      paths.join(QStringLiteral(", ")));
        return false;
    }
    registry->OpenBackground(pictures);
    return true;
}

void RefreshAllPictureViewer() {
    if (const PictureViewerRegistryRef registry = Slot()) registry->RefreshAllPictureViewer();
}

} // namespace kavio::PictureViewerAccess
