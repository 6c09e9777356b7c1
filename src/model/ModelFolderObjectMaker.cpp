#include "model/ModelFolderObjectMaker.h"

#include "model/KavioFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "core/threads/MainThreadCallbackExecutor.h"

namespace kavio {

ObjectRef ModelFolderObjectMaker::MakePickUpFolder(const QString& file) {
    if (!MainThreadCallbackExecutor::IsMainThread()) return KavioPickUpFolder::New(FolderItem(file));
    // Made on the main thread (the first menu pass, a command), the list is
    // read on its open's worker, as a window's is: reading it bookmarks every
    // entry, and the entries are the user's, on any disk.
    const KavioFolder::OpenedLater later;
    return KavioPickUpFolder::New(FolderItem(file));
}

bool ModelFolderObjectMaker::TakeOverPickUpFile(const ObjectRef& list, const QString& earlier) {
    const auto pickup = std::dynamic_pointer_cast<KavioPickUpFolder>(list);
    return pickup && pickup->TakeOver(FolderItem(earlier));
}

ObjectRef ModelFolderObjectMaker::MakeFolder(const QString& folder) {
    return KavioFolder::New(folder.isEmpty() ? FolderItem() : FolderItem(folder));
}

void ModelFolderObjectMaker::Refresh(const ObjectRef& folder) {
    if (auto* file = dynamic_cast<KavioFile*>(folder.get())) file->Update();
}

} // namespace kavio
