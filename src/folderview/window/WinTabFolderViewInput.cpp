// The folder window's input: keys no control took (with the process-wide
// repeat throttle), the wheel, the controller's questions about the panel on
// show, and the Edit commands the window handles itself.
#include "folderview/window/WinTabFolderView.h"

#include "core/input/KeyTranslator.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/window/FolderWindowRules.h"
#include "folderview/window/KeyThrottle.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>

namespace kavio {

namespace {

// Checks the chain from controller to status to entry and throws at the first missing link, so
// callers can use the result without a null test. The entry's Folder is not checked here and may
// still be null.
ViewerStatusRef CurrentEntry(const std::shared_ptr<ViewerInterface>& vif) {
    if (!vif) throw NilObjectException(QStringLiteral("WinTabFolderView: no controller"));
    const ViewerWindowStatusRef status = vif->Status();
    if (!status) throw NilObjectException(QStringLiteral("WinTabFolderView: no status"));
    const ViewerStatusRef entry = status->GetStatus();
    if (!entry) throw NilObjectException(QStringLiteral("WinTabFolderView: no current entry"));
    return entry;
}

} // namespace

// ---- keys and wheel

bool WinTabFolderView::Event_KeyDown(const QString& key) {
    // The lambda borrows key by reference, so it must run before this call returns. A key the
    // throttle holds back still counts as handled, because the result is true either way.
    KeyThrottle::Shared().Pass(key, [&] { GetMainPanel(nullptr)->PostKeyEvent(key); });
    return true;
}

bool WinTabFolderView::Event_MouseWheel(int, int, int, int deltaY) {
    const ViewerStatusRef entry = CurrentEntry(VIF());
    KavioPanelBaseIF* panel = GetMainPanel(entry);
    if (!entry->Folder) throw NilObjectException(QStringLiteral("WinTabFolderView: the status has no folder"));
    const int64_t count = entry->Folder->Count();
    // Less than a whole notch has built up: the event is taken, but the position stays and nothing
    // is redrawn. The checks above come first, so a missing folder throws even then.
    if (deltaY == 0) return true;
    entry->FirstIndex =
        FolderWindowRules::WheelFirstIndex(entry->FirstIndex, deltaY, count, panel->GetXCount(), panel->GetYCount());
    VIF()->Redraw();
    return true;
}

void WinTabFolderView::keyPressEvent(QKeyEvent* event) {
    const QString key = KeyTranslator::Key(*event);
    // No key name came out of the translator, so the base window gets the event and decides
    // whether to accept it.
    if (key.isEmpty()) {
        ViewerBaseWindow::keyPressEvent(event);
        return;
    }
    event->setAccepted(Event_KeyDown(key));
}

void WinTabFolderView::wheelEvent(QWheelEvent* event) {
    // A notch is 120; smooth wheels add their parts up to whole notches.
    wheelRest_ += event->angleDelta().y();
    // Division rounds toward zero and the remainder keeps its sign. Three deltas of 50 give 0, 0,
    // then 1 notch with 30 left over; three of -50 give -1 with -30 left.
    const int notches = wheelRest_ / kWheelNotch;
    wheelRest_ -= notches * kWheelNotch;
    const QPoint at = Contents()->mapFrom(this, event->position().toPoint());
    // Down the screen (a negative delta) moves the items up: a positive step.
    event->setAccepted(Event_MouseWheel(at.x(), at.y(), 0, -notches));
}

// ---- the controller's questions

Coordinates::sRange WinTabFolderView::Event_RequestViewRange() { return GetMainPanel(nullptr)->ViewRange(); }

Coordinates::sSize WinTabFolderView::Event_RequestViewCount() {
    KavioPanelBaseIF* panel = GetMainPanel(nullptr);
    return {panel->GetXCount(), panel->GetYCount()};
}

MivoImgEditor* WinTabFolderView::Event_RequestViewEditor() {
    // Null when the panel on show is not an image editor, so callers must test the result.
    return dynamic_cast<MivoImgEditor*>(GetMainPanel(nullptr));
}

void WinTabFolderView::Event_RequestPanelRedraw(int64_t index) {
    // Only the grid draws items by number; with another panel on show the request is dropped.
    if (auto* grid = dynamic_cast<KavioFileViewPanel*>(GetMainPanel(nullptr))) grid->RequestRedrawAtNum(index);
}

// ---- Edit commands

bool WinTabFolderView::_EditSelectAll_Action() {
    // CurrentEntry throws before any selection is touched. Single view selects within the picture,
    // the grid selects the folder's items.
    if (CurrentEntry(VIF())->SingleView) {
        MPanelS()->SelectAll();
        MPanelS()->Redraw();
    } else {
        const KavioFolderRef folder = VIF()->Folder();
        if (!folder) throw NilObjectException(QStringLiteral("WinTabFolderView: no folder"));
        folder->SelectAll();
        VIF()->Redraw(true);
    }
    return true;
}

bool WinTabFolderView::_EditSelectNone_Action() {
    if (CurrentEntry(VIF())->SingleView) {
        MPanelS()->SelectNone();
        MPanelS()->Redraw();
    } else {
        // Clearing goes through the controller, where select all works on the folder directly, so
        // no folder is fetched or checked here.
        VIF()->SelectAtNum(0, false, true);
        VIF()->Redraw(true);
    }
    return true;
}

bool WinTabFolderView::_EditCopy_Action() {
    // In the grid the command is reported as not handled, and the clipboard is left alone.
    if (!CurrentEntry(VIF())->SingleView) return false;
    Picture picture = MPanelS()->SelectionImage();
    // Without a selection the whole picture is copied. If there is no picture either, the
    // clipboard keeps its content, yet the command still counts as handled.
    if (!picture) picture = MPanelS()->Image();
    if (picture) QGuiApplication::clipboard()->setImage(picture->Image());
    return true;
}

} // namespace kavio
