// ViewerBaseWindow: the base of the folder window. It binds a window to its
// controller (ViewerInterface), owns the window's preview loader
// (ViewerContentsUpdater), turns the controller's redraw requests into the
// Event_ hooks a subclass implements, answers the controller's questions
// about the visible items by asking the subclass, writes the window's frame
// into the window status when the window is resized or moved, has the
// command layer enable the menus while it is the front window
// (ViewerOFI_SetMenu as its MenuWindow enabler), and closes its controller
// when it closes.
//
// Life: the controller makes the window (ViewerWindowFactory) and calls Init,
// which keeps the controller, makes the loader and raises Event_ViewerOpen.
// The close handler closes the controller while the window is still its
// controller's window (a window the controller has replaced closes alone),
// then drops loader and controller and marks the window closed (IsClosed).
// The controller lets go of the window with deleteLater. The destructor logs
// "Closed" under "ViewerBaseWindow".
//
// Frame: every resize event is a live resize (the frame is stored and the
// status redrawn, Redraw(false)); the resize is over ~150 ms after the last
// one (stored again, full redraw); a move only stores the frame. A frame
// change made while the window applies a status, or shows itself for it, is
// that status's own: it is not stored back nor redrawn again.
//
// Main thread only. ViewerStatusChanged catches and logs every error ("Err
// ViewerStatusChanged : " + message under "ViewerBaseWindow"); the other
// operations and events pass errors on.
#pragma once

#include "folderview/commands/ViewerBaseWindowIF.h"
#include "folderview/window/ViewerContentsUpdater.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <memory>

namespace kavio {

class ViewerBaseWindow : public QWidget, public ViewerBaseWindowIF {
    Q_OBJECT
public:
    static constexpr int kResizeSettleMs = 150;

    explicit ViewerBaseWindow(QWidget* parent = nullptr);
    ~ViewerBaseWindow() override;

    // --- the window as its controller sees it
    QWidget* Widget() override { return this; }
    void Init(const std::shared_ptr<ViewerInterface>& controller) override;
    bool IsClosed() const override { return closed_; }
    void ViewerStatusChanged(const ViewerWindowStatusRef& status) override;
    void ViewerRedrawRequired(const ViewerWindowStatusRef& status) override;
    Coordinates::sRange RequestViewRange() override;
    Coordinates::sSize RequestViewCount() override;
    void RequestFileViewRedraw(int64_t index) override;

    // The next tick of the loader updates whatever changed.
    void ForeceUpdateContents();

    const std::shared_ptr<ViewerInterface>& VIF() const { return vif_; }
    ViewerContentsUpdater* Updater() const { return updater_.get(); }

    // The end of a resize: armed by each resize event, fired once.
    bool IsResizeSettling() const { return resizeSettle_.isActive(); }
    // Ends a pending resize now (what the settle timer does).
    void FinishResize();

protected:
    // The timer of the loader Init makes (nullptr, the default: a QTimer).
    virtual std::unique_ptr<TickTimer> NewTickTimer() { return nullptr; }

    // --- hooks of the subclass (the base does nothing, or answers zeros)
    virtual void Event_ViewerOpen(const std::shared_ptr<ViewerInterface>& vif);
    virtual void Event_ViewerStatusChanged(const ViewerWindowStatusRef& status);
    virtual void Event_ViewerRedrawReqired(const ViewerWindowStatusRef& status);
    virtual Coordinates::sRange Event_RequestViewRange();
    virtual Coordinates::sSize Event_RequestViewCount();
    virtual void Event_RequestPanelRedraw(int64_t index);

    // --- window events
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the frame into the window status; false without controller.
    bool StoreFrame();
    void EnableMenuItems();

    std::shared_ptr<ViewerInterface> vif_;
    std::unique_ptr<ViewerContentsUpdater> updater_;
    QTimer resizeSettle_;
    bool closed_ = false;
    bool applyingStatus_ = false;
};

} // namespace kavio
