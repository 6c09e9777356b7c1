#include "picture/viewer/PictureViewers.h"

#include "picture/viewer/PictureViewerInterface.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/PictureViewerMng.h"

namespace kavio::PictureViewers {

void Install() {
    PictureViewerMng::SetViewerMaker(
        [](const KavioFileRef& file) -> PictureViewerRef { return PictureViewerInterface::New(file); });
    PictureViewerAccess::SetRegistry(PictureViewerMng::AsRegistry());
}

} // namespace kavio::PictureViewers
