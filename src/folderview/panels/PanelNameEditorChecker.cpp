/*
 * Turns a resting click into a rename by polling time and pointer position against values taken in
 * the constructor. A tick cleans up when the viewer is gone, goes to OpenEditor when a limit is
 * passed, or leaves everything as it is for the next tick.
 */
#include "folderview/panels/PanelNameEditorChecker.h"

#include "core/errors/ErrMng.h"
#include "viewers/ViewerCommandHooks.h"

#include <cstdlib>

namespace kavio {

PanelNameEditorChecker::PanelNameEditorChecker(ViewerRef viewer, KavioFileRef file, ClockFn clock,
                                               std::shared_ptr<const MouseState> mouse)
    : viewer_(std::move(viewer)), targetKF_(std::move(file)), clock_(std::move(clock)), mouse_(std::move(mouse)) {
    if (mouse_) {
        const Coordinates::sPoint at = mouse_->Position();
        fx_ = at.x;
        fy_ = at.y;
    }
    startTimeMS_ = clock_();
    timer_.setInterval(kPeriodMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        ErrMng::RunGuarded([this] {
            Event_Action();
            return true;
        });
    });
    timer_.start();
}

PanelNameEditorChecker::~PanelNameEditorChecker() { timer_.stop(); }

void PanelNameEditorChecker::Event_Action() {
    if (!viewer_ || viewer_->IsClosed()) {
        Finish();
        return;
    }
    // Strictly greater: at exactly 700000 microseconds the delay has not yet passed.
    if (clock_() - startTimeMS_ > kDelayUs) {
        OpenEditor();
        return;
    }
    if (!mouse_) return;
    const Coordinates::sPoint at = mouse_->Position();
    // The axes are tested separately: a move of 3 right and 3 down keeps waiting, 4 on either axis
    // opens.
    if (std::llabs(at.x - fx_) > kMoveLimit || std::llabs(at.y - fy_) > kMoveLimit) OpenEditor();
}

void PanelNameEditorChecker::OpenEditor() {
    // Stopped first so that no tick can ask for the editor again while it opens.
    timer_.stop();
    if (viewer_ && targetKF_) ViewerCommandHooks::ViewerOFI_EditName(viewer_, targetKF_, QString());
    Finish();
}

void PanelNameEditorChecker::Finish() {
    timer_.stop();
    targetKF_.reset();
    viewer_.reset();
}

} // namespace kavio
