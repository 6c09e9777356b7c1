// TOpenSelection: opens a folder viewer's selection as a double click does
// (in the current tab), then redraws the viewer fully. Spring-loaded folders
// schedule one with TaskWaitRun(1.0, task, nullptr), which runs it once on
// the main thread a second later unless the panel stops the wait first.
//
// Main thread (it drives a window). The task holds its viewer; failures of
// the opening or the redraw reach Task::Run, which logs them.
#pragma once

#include "tasks/Task.h"
#include "viewers/ViewerInterfaceIF.h"

namespace kavio {

class TOpenSelection : public Task {
public:
    explicit TOpenSelection(ViewerRef viewer);

    QString FullTypeName() const override { return QStringLiteral("TOpenSelection"); }
    const ViewerRef& VIF() const { return vif_; }

protected:
    Variant RunTask(const Variant& param) override;

private:
    const ViewerRef vif_;
};

} // namespace kavio
