/*
 * Passes picture-viewer requests on to the one registry kept in a shared slot, and with the slot
 * empty answers with a neutral value, logging the requests to activate or open.
 */
#include "viewers/PictureViewerAccess.h"

#include "core/errors/ErrMng.h"

#include <utility>

namespace kavio::PictureViewerAccess {

namespace {

// Built on first use, so a registration made during static initialisation finds it ready.
PictureViewerRegistryRef& PictureViewerAccessSlot() {
    static PictureViewerRegistryRef registry;
    return registry;
}

const QString kPictureViewerAccessSender = QStringLiteral("PictureViewerMng");

} // namespace

void SetRegistry(PictureViewerRegistryRef registry) { PictureViewerAccessSlot() = std::move(registry); }

PictureViewerRegistryRef Registry() { return PictureViewerAccessSlot(); }

int64_t CountViewer() {
    // The local copy shares ownership, so the registry outlives this call even if SetRegistry
    // replaces it meanwhile; the functions below do the same.
    const PictureViewerRegistryRef registry = PictureViewerAccessSlot();
    return registry ? registry->CountViewer() : 0;
}

ItemStatusTableRef StatusTableAt(int64_t index) {
    const PictureViewerRegistryRef registry = PictureViewerAccessSlot();
    // The index goes on unchecked: the registry has to handle one out of range.
    return registry ? registry->StatusTableAt(index) : nullptr;
}

bool ActivateViewerForStatus(const ItemStatusRef& status) {
    const PictureViewerRegistryRef registry = PictureViewerAccessSlot();
    if (!registry) {
        ErrMng::LogError(kPictureViewerAccessSender, QStringLiteral("ActivateViewerForStatus: no picture viewer"));
        return false;
    }
    return registry->ActivateViewerForStatus(status);
}

bool OpenBackground(const QList<KavioFileRef>& pictures) {
    const PictureViewerRegistryRef registry = PictureViewerAccessSlot();
    if (!registry) {
        // Null entries are left out of the log: a, null, b gives "a, b".
        QStringList paths;
        for (const KavioFileRef& file : pictures)
            if (file) paths << file->LastKnownItem().NativePath();
        ErrMng::LogError(kPictureViewerAccessSender, QStringLiteral("OpenBackground: no picture viewer; not opened: ") +
                                      paths.join(QStringLiteral(", ")));
        return false;
    }
    registry->OpenBackground(pictures);
    // Means handed over, not opened: the registry's call returns nothing.
    return true;
}

void RefreshAllPictureViewer() {
    if (const PictureViewerRegistryRef registry = PictureViewerAccessSlot()) registry->RefreshAllPictureViewer();
}

} // namespace kavio::PictureViewerAccess
