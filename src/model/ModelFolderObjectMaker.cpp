#include "model/ModelFolderObjectMaker.h"

#include "model/KavioFolder.h"
#include "model/kinds/KavioPickUpFolder.h"

namespace kavio {

ObjectRef ModelFolderObjectMaker::MakePickUpFolder(const QString& file) {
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
