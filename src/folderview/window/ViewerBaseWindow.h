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
// Menu bar: made with the application's bar (Menus::CurrentBar) when there is
// one, the window shows it in a QMenuBar of its own along its top edge (as
// Linux windows do); the window's members live on Contents(), the area below
// it. The window status's container is that area: its width and height are
// the contents', its left and top the window's. Without an application bar
// the contents fill the window.
//
// Menu commands: one handler per folder-window menu item, named after the
// item (_FileClose_Action serves FileClose), answering true when the command
// was handled (false lets the application's handler of that name run). They
// reach the command layer through ViewerOFIOperations::Current() and the
// menu items through the application's bar; the folder window binds them by
// item name. While the window is in front, the items whose command is not
// there yet (an empty entry of that table) stay disabled.
//
// Main thread only. ViewerStatusChanged catches and logs every error ("Err
// ViewerStatusChanged : " + message under "ViewerBaseWindow"); the other
// operations, events and menu handlers pass errors on.
#pragma once

#include "folderview/commands/ViewerBaseWindowIF.h"
#include "folderview/window/ViewerContentsUpdater.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <memory>

class QMenuBar;

namespace kavio {

class MivoImgEditor;
class PicEditTask;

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

    // The area below the menu bar that holds the window's members.
    QWidget* Contents() const { return contents_; }
    // The window's menu bar; nullptr when it was made without an
    // application bar.
    QMenuBar* WindowMenuBar() const { return menuBar_; }
    // The height the menu bar takes from the window (0 without one).
    int MenuBarHeight() const;
    ViewerContentsUpdater* Updater() const { return updater_.get(); }

    // The end of a resize: armed by each resize event, fired once.
    bool IsResizeSettling() const { return resizeSettle_.isActive(); }
    // Ends a pending resize now (what the settle timer does).
    void FinishResize();

    // Runs the edit on the selection (ViewerOFI_PostPicEditTask); false
    // without controller or task, or with nothing selected.
    bool EditPictureWithTask(const std::shared_ptr<PicEditTask>& task, bool settingFirst);

    // ---- menu handlers (ViewerBaseWindowMenu*.cpp), in declaration order.
    // Four take the index of the chosen item within its group.
    virtual bool _EditPaste_Action();
    virtual bool _EditSelectAll_Action();
    virtual bool _FileAddtoFavorite_Action();
    virtual bool _FileClose_Action();
    virtual bool _FileDelPick_Action();
    virtual bool _FileExchangeTo_Action(int64_t index);
    virtual bool _FileExportHTML_Action();
    virtual bool _FileExportPic_Action();
    virtual bool _FileInFinder_Action();
    virtual bool _FileInfo_Action();
    virtual bool _FileLabelItem_Action(int64_t index);
    virtual bool _FileNewFolder_Action();
    virtual bool _FileOpen_Action();
    virtual bool _FilePrintPic_Action();
    virtual bool _FilePrintWin_Action();
    virtual bool _FileQuickLook_Action();
    virtual bool _FileRoot_Action();
    virtual bool _FileTrash_Action();
    virtual bool _MPicColorHSV_Action();
    virtual bool _MPicFilterEdit_Action();
    virtual bool _MPicFilterItem_Action(int64_t index);
    virtual bool _MPicLastAction_Action();
    virtual bool _MPicPluginItem_Action(int64_t index);
    virtual bool _MPicRefH_Action();
    virtual bool _MPicRefV_Action();
    virtual bool _MPicResize_Action();
    virtual bool _MPicRotateWithAngle_Action();
    virtual bool _MPicTurnL_Action();
    virtual bool _MPicTurnR_Action();
    virtual bool _OptionRenamer_Action();
    virtual bool _SlideStart_Action();
    virtual bool _ViewBack_Action();
    virtual bool _ViewComputer_Action();
    virtual bool _ViewCustomiseToolBar_Action();
    virtual bool _ViewDesktop_Action();
    virtual bool _ViewFavoriteFolder_Action();
    virtual bool _ViewGoFolder_Action();
    virtual bool _ViewGoHome_Action();
    virtual bool _ViewPickupFolder_Action();
    virtual bool _ViewPrev_Action();
    virtual bool _ViewSideBar_Action();
    virtual bool _ViewSortBig_Action();
    virtual bool _ViewSortCDate_Action();
    virtual bool _ViewSortDir_Action();
    virtual bool _ViewSortExt_Action();
    virtual bool _ViewSortLabel_Action();
    virtual bool _ViewSortModfDate_Action();
    virtual bool _ViewSortName_Action();
    virtual bool _ViewSortRnd_Action();
    virtual bool _ViewSortSize_Action();
    virtual bool _ViewSortSmall_Action();
    virtual bool _WindowSetDef_Action();
    virtual bool _ViewToolbar_Action();
    virtual bool _EditSelectNone_Action();
    virtual bool _ViewGoTrash_Action();
    virtual bool _FileAddTab_Action();
    virtual bool _MPicCICrystallize_Action();
    virtual bool _MPicCIBloom_Action();
    virtual bool _MPicCIColorControls_Action();
    virtual bool _MPicCIEdges_Action();
    virtual bool _MPicCIEdgeWork_Action();
    virtual bool _MPicCIExposureAdjust_Action();
    virtual bool _MPicCIGammaAdjust_Action();
    virtual bool _MPicCIGaussianBlur_Action();
    virtual bool _MPicCIGloom_Action();
    virtual bool _MPicCIKaleidoscope_Action();
    virtual bool _MPicCIMotionBlur_Action();
    virtual bool _MPicCINoiseReduction_Action();
    virtual bool _MPicCIPixellate_Action();
    virtual bool _MPicCIPointillize_Action();
    virtual bool _MPicCITriangleTitle_Action();
    virtual bool _MPicCIUnsharpMask_Action();
    virtual bool _MPicCIZoomBlur_Action();
    virtual bool _MPicCustomCIHSVAdjust_Action();
    virtual bool _MPicClop_Action();
    virtual bool _FileDuplicate_Action();
    virtual bool _FileFind_Action();
    virtual bool _EditPasteSpecial_Action();
    virtual bool _OptionCreateIcon_Action();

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
    // The picture view that previews an edit (the single-picture panel);
    // nullptr, the default, when none is shown. The window keeps it.
    virtual MivoImgEditor* Event_RequestViewEditor();

    // Puts the menu bar along the top and the contents below it, for the
    // window's present size (a hidden window gets its resize event only
    // when shown: one that sizes itself before making its members calls
    // this first).
    void PlaceContents();

    // --- window events
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the frame into the window status; false without controller.
    bool StoreFrame();
    void EnableMenuItems();
    // Disables the items whose command is not there yet.
    static void PrDisableMissingCommands();
    // Sets a sort field of the current tab; a redraw only when it changed.
    template <class Field, class Value>
    bool PrSetSort(Field field, Value value);
    // Opens the folder in this window when it has a controller.
    void PrOpen(const KavioFolderRef& folder);
    // Posts a new edit made by `make` when there is a controller.
    template <class Make>
    bool PrPostEdit(Make make, bool settingFirst);
    // A Core Image filter command: the filter's task on the selection.
    template <class Filter>
    bool PrCoreImageFilter();

    std::shared_ptr<ViewerInterface> vif_;
    std::unique_ptr<ViewerContentsUpdater> updater_;
    QTimer resizeSettle_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* contents_ = nullptr;
    bool closed_ = false;
    bool applyingStatus_ = false;
};

} // namespace kavio
