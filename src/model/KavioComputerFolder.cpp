/*
 * Builds a folder on a nil item, fills it through a loader made from the caller's, and decides
 * membership by the current volume list, not by paths.
 */
#include "model/KavioComputerFolder.h"

#include "messages/MC.h"
#include "platform/files/VolumeMng.h"

namespace kavio {

FolderItem KavioComputerFolder::AnchorItem() { return FolderItem(QStringLiteral("/Volumes")); }

KavioComputerFolder::KavioComputerFolder(const KavioFolderLoader* loader)
    : KavioFolder(FolderItem(), std::make_shared<KavioComputerFolderLoader>(loader), true) {}

void KavioComputerFolder::LoadContents() {
    SetItemLoaded(true);
    // Taken before the listing: read afterwards, it would already count a change made while the
    // volumes were being read.
    const uint64_t generation = ContentsGeneration();
    StoreLoadedContents(Loader()->LoadAsKavioFile(FolderItem()), generation);
}

KavioComputerFolderRef KavioComputerFolder::New(const KavioFolderLoader* loader) {
    return Make<KavioComputerFolder>(loader);
}

QString KavioComputerFolder::DisplayName() const { return MC::Computer(); }

// Compares the true item, aliases unresolved, so a file inside a volume is no child; nil or an
// exception answers false.
bool KavioComputerFolder::IsChild(const KavioFile& file) const {
    try {
        const FolderItem item = file.TrueFolderItem();
        if (item.IsNull()) return false;
        return VolumeMng::Volumes().contains(item);
    } catch (...) {
        return false;
    }
}

} // namespace kavio
