// The folder objects the fixed locations hand out (the favourites list, the
// toolbar folder), made by the file and folder model for the settings
// module, which cannot build them itself. ModelClasses registers it.
#pragma once

#include "core/prefs/SpFolders.h"

namespace kavio {

class ModelFolderObjectMaker : public SpFolders::FolderObjectMaker {
public:
    // A KavioPickUpFolder on the ".pickup" file (created when missing); made
    // on the main thread, it is read on its open's worker.
    ObjectRef MakePickUpFolder(const QString& file) override;
    // KavioPickUpFolder::TakeOver on the list; false for another object.
    bool TakeOverPickUpFile(const ObjectRef& list, const QString& earlier) override;
    // A KavioFolder on the folder; on no item for an empty path.
    ObjectRef MakeFolder(const QString& folder) override;
    // Runs the folder's change test (KavioFile::Update); other objects are
    // left alone.
    void Refresh(const ObjectRef& folder) override;
};

} // namespace kavio
