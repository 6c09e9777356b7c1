/*
 * Installs a maker function; no store is built until that maker is called with a folder and a
 * style package.
 */
#include "folderview/toolbar/ToolBarSetup.h"

#include "folderview/toolbar/ToolBarDB.h"

namespace kavio::ToolBarSetup {

void RegisterToolBarDBMaker() {
    ToolBarStoreMaker::SetMaker([](const KavioFolderRef& folder, const QString& stylePackage) -> ToolBarStoreRef {
        return std::make_shared<ToolBarDB>(folder, stylePackage, ToolBarDB::Later{});
    });
}

} // namespace kavio::ToolBarSetup
