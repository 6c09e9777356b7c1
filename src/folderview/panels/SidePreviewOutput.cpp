/*
 * Pairs a control's size and scale with a two-slot argument list shared with its callback: slot 1
 * takes the render serial at once, slot 0 stays empty until Deliver stores the finished picture.
 */
#include "folderview/panels/SidePreviewOutput.h"

#include "core/threads/MainThreadCallbackExecutor.h"
#include "folderview/panels/SideFilePreview.h"

namespace kavio {

SidePreviewOutput SidePreviewOutput::For(SideFilePreview* control) {
    SidePreviewOutput out;
    if (!control) return out;
    out.width = control->width();
    out.height = control->height();
    out.scale = control->devicePixelRatioF();
    out.args = std::make_shared<std::vector<Variant>>(2);
    (*out.args)[1] = Variant(int64_t(control->RenderSerial()));
    out.setImg = MivoCallback::Create(control, QStringLiteral("SetRendered"), out.args);
    return out;
}

void SidePreviewOutput::Deliver(const Picture& picture) const {
    // A null control left args null as well, so this return also keeps the next line from
    // dereferencing it.
    if (!setImg) return;
    (*args)[0] = Variant(ObjectRef(picture));
    MainThreadCallbackExecutor::Execute(setImg);
}

} // namespace kavio
