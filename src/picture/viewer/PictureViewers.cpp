/*
 * Hands the viewer manager two capture-free factories, which build a viewer or an editor only when
 * they are called.
 */
#include "picture/viewer/PictureViewers.h"

#include "picture/viewer/PictureViewerInterface.h"
#include "picture/viewer/PictureViewerPictureEditor.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/PictureViewerMng.h"

namespace kavio::PictureViewers {

void Install() {
    PictureViewerMng::SetViewerMaker(
        [](const KavioFileRef& file) -> PictureViewerRef { return PictureViewerInterface::New(file); });
    PictureViewerMng::SetEditorMaker([](const PictureViewerStatusRef& status) -> PictureViewerEditorRef {
        return std::make_shared<PictureViewerPictureEditor>(status);
    });
    // Follows both makers, so whoever reaches the registry through this access finds them already
    // in place.
    PictureViewerAccess::SetRegistry(PictureViewerMng::AsRegistry());
    PictureViewerMng::FollowItemMoves();
}

} // namespace kavio::PictureViewers
