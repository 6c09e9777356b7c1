/*
 * Passes the held viewer to the open command, then asks it for a redraw unless it is null; the
 * result is empty.
 */
#include "folderview/panels/TOpenSelection.h"

#include "viewers/ViewerCommandHooks.h"

namespace kavio {

TOpenSelection::TOpenSelection(ViewerRef viewer) : vif_(std::move(viewer)) {}

Variant TOpenSelection::RunTask(const Variant&) {
    ViewerCommandHooks::ViewerOFI_Open(vif_, false);
    if (vif_) vif_->Redraw(true);
    return Variant();
}

} // namespace kavio
