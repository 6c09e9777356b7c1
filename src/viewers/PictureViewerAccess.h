// PictureViewerAccess: what the dispatcher and the viewer menus need of the
// picture viewers: how many are open, the tab table of each, bringing the
// tab of a status forward, and opening pictures in the background. The
// picture-viewer registry implements PictureViewerRegistryIF and registers
// it at start-up; tests register fakes.
//
// Until a registry is registered there are no picture viewers: CountViewer
// answers 0, a picture handed over is logged and not opened, an activation
// is logged and answers false. Main thread only; errors of the registry pass
// to the caller.
#pragma once

#include "model/KavioFile.h"
#include "viewers/status/ItemStatus.h"
#include "viewers/status/ItemStatusTable.h"

#include <cstdint>
#include <memory>

namespace kavio {

class PictureViewerRegistryIF {
public:
    virtual ~PictureViewerRegistryIF() = default;
    // The number of open picture viewers.
    virtual int64_t CountViewer() = 0;
    // The tab table of the picture viewer at the 0-based position; nullptr
    // when no viewer is there (it may have closed meanwhile).
    virtual ItemStatusTableRef StatusTableAt(int64_t index) = 0;
    // Brings forward the picture viewer whose tab shows this status as its
    // current one, with that tab made current. False (logged by the
    // registry) when no tab has it.
    virtual bool ActivateViewerForStatus(const ItemStatusRef& status) = 0;
    // Opens the pictures one by one in the background, each in the tab that
    // shows it already, a new tab of a window with room, or a new window.
    // Their facts were read already (off the main thread).
    virtual void OpenBackground(const QList<KavioFileRef>& pictures) = 0;
    // Rebuilds every picture window (a theme change). Nothing by default.
    virtual void RefreshAllPictureViewer() {}
};
using PictureViewerRegistryRef = std::shared_ptr<PictureViewerRegistryIF>;

namespace PictureViewerAccess {

// nullptr removes the registered registry.
void SetRegistry(PictureViewerRegistryRef registry);
PictureViewerRegistryRef Registry();

int64_t CountViewer();
ItemStatusTableRef StatusTableAt(int64_t index);
bool ActivateViewerForStatus(const ItemStatusRef& status);
// True when a registry took the pictures; false, logged, when none is
// registered.
bool OpenBackground(const QList<KavioFileRef>& pictures);
// Nothing until a registry is registered.
void RefreshAllPictureViewer();

} // namespace PictureViewerAccess

} // namespace kavio
