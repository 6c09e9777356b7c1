// MivoImgEditor: how a picture edit reads a view's picture and selection and
// shows a live preview of its result over the picture, without knowing the
// view's class. The edit asks for the preview's source picture, then for the
// output picture it renders into, calls OnPreviewUpdate after each rendering
// and OnPreviewEnd when its setting dialog closes; the edit itself then reads
// GetImage and GetSelectionRect.
//
// Threads: GetImage and GetSelectionRect may be called from any thread (the
// edit's worker) and answer copies; the other operations belong to the main
// thread. Pictures answered are new references the caller may keep.
#pragma once

#include "core/geometry/Coordinates.h"
#include "runtime/Picture.h"

namespace kavio {

class MivoImgEditor {
public:
    virtual ~MivoImgEditor() = default;

    // The picture the edit draws its preview into; nullptr when there is
    // nothing to preview.
    virtual Picture GetPreviewOut() = 0;
    // A new picture of the part of the picture the preview stands for;
    // nullptr when there is none.
    virtual Picture GetPreviewSource() = 0;
    // The preview picture holds new contents.
    virtual void OnPreviewUpdate(bool flag) = 0;
    // The edit's result replaces the picture.
    virtual void OnImageUpdate(const Picture& pic) = 0;
    // The shown picture; nullptr when none. Any thread.
    virtual Picture GetImage() = 0;
    // The selection in picture pixels; a width or height below 1 means none.
    // Any thread.
    virtual Coordinates::sRect GetSelectionRect() = 0;
    // The preview is over; the picture stays.
    virtual void OnPreviewEnd() = 0;
};

} // namespace kavio
