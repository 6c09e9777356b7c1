#include "model/ModelClasses.h"

#include "core/archive/ArchiveService.h"
#include "model/KavioFile.h"

namespace kavio::ModelClasses {

void RegisterArchiveClasses() {
    // A file comes back from its archive through the nil constructor (Open
    // raised) and then InitWithArchive. Folder kinds register their own
    // numbers; they are tested before this one.
    ArchiveService::RegisterClass(
        1006, QStringLiteral("KavioFile"), [] { return std::shared_ptr<Object>(KavioFile::New()); },
        [](const Object& o) { return dynamic_cast<const KavioFile*>(&o) != nullptr; });
}

} // namespace kavio::ModelClasses
