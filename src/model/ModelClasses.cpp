/*
 * Connects the file and folder classes with the archive and with the fixed folder locations. Each
 * registration gives a number, a name, a function that makes an object to be filled from the
 * archive, and a test that recognises an object of the class. Both functions only hand these over,
 * so they have to run before archives are read or the fixed locations are asked for folders.
 */
#include "model/ModelClasses.h"

#include "core/archive/ArchiveService.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/kinds/KavioDesktopFolder.h"
#include "model/KavioFile.h"
#include "model/KavioFolder.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/ModelFolderObjectMaker.h"

namespace kavio::ModelClasses {

void RegisterArchiveClasses() {
    // A file comes back from its archive through the nil constructor (Open
    // raised) and then InitWithArchive. Folder kinds register their own
    // numbers; they are tested before this one.
    ArchiveService::RegisterClass(
        1006, QStringLiteral("KavioFile"), [] { return std::shared_ptr<Object>(KavioFile::New()); },
        [](const Object& o) { return dynamic_cast<const KavioFile*>(&o) != nullptr; });
    // Folders come back empty, then list at once in InitWithArchive.
    ArchiveService::RegisterClass(
        1000, QStringLiteral("KavioFolder"), [] { return std::shared_ptr<Object>(KavioFolder::New()); },
        [](const Object& o) { return dynamic_cast<const KavioFolder*>(&o) != nullptr; });
    ArchiveService::RegisterClass(
        1001, QStringLiteral("KavioDesktopFolder"),
        [] { return std::shared_ptr<Object>(KavioDesktopFolder::New()); },
        [](const Object& o) { return dynamic_cast<const KavioDesktopFolder*>(&o) != nullptr; });
    // The test is a dynamic_cast, so a KavioPickUpFolder passes this one and also the one for
    // KavioFolder, its base; the narrower class has to be tried first, or the object would be
    // taken for a plain folder.
    ArchiveService::RegisterClass(
        1002, QStringLiteral("KavioPickUpFolder"), [] { return std::shared_ptr<Object>(KavioPickUpFolder::New()); },
        [](const Object& o) { return dynamic_cast<const KavioPickUpFolder*>(&o) != nullptr; });
    ArchiveService::RegisterClass(
        1004, QStringLiteral("KavioComputerFolder"),
        [] { return std::shared_ptr<Object>(KavioComputerFolder::New()); },
        [](const Object& o) { return dynamic_cast<const KavioComputerFolder*>(&o) != nullptr; });
    ArchiveService::RegisterClass(
        1003, QStringLiteral("KavioTrashFolder"), [] { return std::shared_ptr<Object>(KavioTrashFolder::New()); },
        [](const Object& o) { return dynamic_cast<const KavioTrashFolder*>(&o) != nullptr; });
}

// The maker is passed as a shared pointer, so SpFolders can keep it after this call.
void RegisterFolderObjectMaker() { SpFolders::SetFolderObjectMaker(std::make_shared<ModelFolderObjectMaker>()); }

} // namespace kavio::ModelClasses
