// SidePreviewOutput: the side preview control as its rendering tasks hold it:
// the control's size in points and its backing scale factor when the task
// was made, and a late-bound "SetRendered" call on it that holds it weakly
// and names the SetFile the task was made by (the control drops a picture
// made for an item it no longer shows). The
// call is made on the main thread (For); a task on a worker only fills in
// the picture and hands the call to the main thread (Deliver), so it never
// touches the control, and a control closed meanwhile receives nothing.
//
// For runs on the main thread; Deliver on any thread, once per picture.
#pragma once

#include "core/threads/MivoCallback.h"
#include "runtime/Picture.h"

#include <cstdint>

namespace kavio {

class SideFilePreview;

struct SidePreviewOutput {
    // Empty (IsSet false) for a null control.
    static SidePreviewOutput For(SideFilePreview* control);

    bool IsSet() const { return setImg != nullptr; }
    // Hands the picture to the control on the main thread, later.
    void Deliver(const Picture& picture) const;

    int64_t width = 0;
    int64_t height = 0;
    double scale = 1.0;
    MivoCallbackRef setImg;
    MivoCallback::ArgList args;
};

} // namespace kavio
