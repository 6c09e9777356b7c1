// The program-wide state of the folder viewers put back to its start values,
// before and after a test of the registry or of controllers: the archive
// classes and folder kinds registered, fresh fixed folders and preferences,
// an empty registry and the status defaults. Main thread.
#pragma once

#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "model/ModelClasses.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/status/ViewerStatus.h"
#include "viewers/status/ViewerWindowStatus.h"

namespace kavio::test {

inline void ResetViewerState() {
    ModelClasses::RegisterArchiveClasses();
    SpFolders::ResetForTesting();
    ModelClasses::RegisterFolderObjectMaker();
    AppPref::InitAppPref();
    FolderViewerMng::ResetForTesting();
    ViewerStatus::ResetDefaults();
    ViewerWindowStatus::ResetDefaults();
}

inline void ClearViewerState() {
    FolderViewerMng::ResetForTesting();
    ViewerStatus::ResetDefaults();
    ViewerWindowStatus::ResetDefaults();
    SpFolders::ResetForTesting();
}

} // namespace kavio::test
