// PanelNameEditorChecker: click-and-wait renaming in the thumbnail grid.
// Made when an item's name is clicked; on a 100 ms tick it opens the in-place
// name editor for the item (ViewerCommandHooks::ViewerOFI_EditName with an
// empty text) once more than 0.7 s have passed since the click, or at once
// when the pointer has moved more than 3 points from where it was. It ends
// without opening anything when its viewer's window has closed, and when the
// panel drops it (a later click, the start of a drag): destroying the checker
// cancels the pending rename.
//
// Main thread only (a QTimer). The clock and the mouse are injectable for
// tests. A failing tick on the timer goes to the program's error report
// (ErrMng::RunGuarded); Event_Action and OpenEditor called directly pass
// failures to the caller, OpenEditor then keeping its references.
#pragma once

#include "core/input/MouseState.h"
#include "model/KavioFile.h"
#include "runtime/Clock.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QTimer>
#include <cstdint>
#include <memory>

namespace kavio {

class PanelNameEditorChecker {
public:
    static constexpr int kPeriodMs = 100;
    static constexpr double kDelayUs = 700000;
    static constexpr int64_t kMoveLimit = 3;

    // Records the pointer and the time and starts the repeating timer.
    PanelNameEditorChecker(ViewerRef viewer, KavioFileRef file, ClockFn clock = SystemClock(),
                           std::shared_ptr<const MouseState> mouse = SystemMouseState());
    ~PanelNameEditorChecker();
    PanelNameEditorChecker(const PanelNameEditorChecker&) = delete;
    PanelNameEditorChecker& operator=(const PanelNameEditorChecker&) = delete;

    // One tick of the timer.
    void Event_Action();
    // Stops the timer; with both viewer and item, opens the name editor; then
    // drops both.
    void OpenEditor();

    bool IsActive() const { return timer_.isActive(); }
    int Interval() const { return timer_.interval(); }
    const ViewerRef& Viewer() const { return viewer_; }
    const KavioFileRef& TargetKF() const { return targetKF_; }
    int64_t FX() const { return fx_; }
    int64_t FY() const { return fy_; }
    double StartTimeMS() const { return startTimeMS_; }

private:
    void Finish();

    QTimer timer_;
    ViewerRef viewer_;
    KavioFileRef targetKF_;
    const ClockFn clock_;
    const std::shared_ptr<const MouseState> mouse_;
    int64_t fx_ = 0;
    int64_t fy_ = 0;
    double startTimeMS_ = 0; // microseconds, as the clock gives them
};

} // namespace kavio
