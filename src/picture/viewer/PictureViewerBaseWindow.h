// PictureViewerBaseWindow: the base of the picture window. It ties the
// window to its facade (PictureViewerInterface) and does the part of a
// status application that needs no controls: it places and titles the
// window ("鈴舟 <name>"), points the title bar's document icon and the
// file-information window at the current file, tells the subclass which tab
// and which status it leaves, then hands it the status. The other way round
// it writes the window's position and size into the status after every
// move and resize (the size also becomes the next new window's), and turns
// the close box into the facade's closing questions.
//
// Placing: left and top are applied unless they are -1 (no position yet:
// the window manager places the window); width and height always, and
// already before the window first shows. Shown by the program, the window
// comes wholly on the screen it shows on (WindowPlacing::KeepOnScreen), made
// smaller where the size it took from the last picture window, perhaps on a
// larger screen, does not fit. A status application never
// writes back: while it runs (IsUpdating) the window's own moves and
// resizes are not stored.
// Resizes: every resize event stores the frame and redraws from the status;
// the resize is over ~150 ms after the last one (stored again, full redraw).
//
// Menu bar: with the application's bar (Menus::CurrentBar) the window shows
// it in a QMenuBar of its own along its top edge; the members live on
// Contents(), the area below it, whose size is the status's container size.
//
// Events for the subclass: the virtual Event_ hooks below; each does
// nothing (or answers false / nullptr) unless overridden.
//
// Menus: the window's enabling step (Event_EnableMenuItems) runs in every
// enabling pass while the window is in front; it reads the facade, the
// current tab and its editable picture and sets the shared bar's items (see
// PictureViewerBaseWindowMenu.cpp). The commands below (_Name_Action, one
// per item name) are what WinPictureViewer::AddMenuHandlers binds; each
// answers true to the dispatch.
//
// Main thread only. ViewerStatusChanged passes errors on (the facade's
// redraw logs them) with the updating flag cleared; MUpdateWindow logs its
// own ("Err MUpdateWindow : " under "PictureViewerBaseWindow").
#pragma once

#include "viewers/status/PictureWindowStatus.h"
#include "widgets/windows/EventProvideWindow.h"

#include <QtCore/QTimer>
#include <memory>

class QMenu;

class QMenuBar;

namespace kavio {

class KeyState;
class MivoImgViewEdit;
class PicEditTask;
class PictureViewerInterface;
namespace ZbCoreImage {
class ZbCIFilter;
}

class PictureViewerBaseWindow : public EventProvideWindow {
    Q_OBJECT

public:
    static constexpr int kResizeSettleMs = 150;

    explicit PictureViewerBaseWindow(QWidget* parent = nullptr);
    // Writes "Closed" under "PictureViewerBaseWindow" to the developer log.
    ~PictureViewerBaseWindow() override;

    // Keeps the facade, shows the window, raises Event_ViewerOpen.
    void Init(const std::shared_ptr<PictureViewerInterface>& vif);
    // The facade; nullptr before Init and once the window has closed.
    const std::shared_ptr<PictureViewerInterface>& VIF() const { return vif_; }

    // Applies a status (the facade's redraw, main thread).
    void ViewerStatusChanged(const PictureWindowStatusRef& status);
    // The full redraw's event, after ViewerStatusChanged.
    void ViewerRedrawRequired(const PictureWindowStatusRef& status);

    // The current tab's status; a new default status, kept nowhere, when the
    // window has no facade or no current status. Never nullptr.
    PictureViewerStatusRef CurrentStatus() const;
    // The native window is gone.
    bool IsClosed() const { return closed_; }

    // The closing questions (the facade asks them); true keeps the tab or
    // the window.
    bool ViewerCancelCloseTab(const ItemStatusStackRef& stack);
    bool ViewerCancelCloseAllTabs();

    // The area below the menu bar that holds the window's members.
    QWidget* Contents() const { return contents_; }
    QMenuBar* WindowMenuBar() const { return menuBar_; }
    int MenuBarHeight() const;
    bool IsResizeSettling() const { return resizeSettle_.isActive(); }
    // Ends a pending resize now (what the settle timer does).
    void FinishResize();

    // The window's picture view, when the subclass has one.
    MivoImgViewEdit* RequestViewEditor() { return Event_RequestViewEditor(); }
    // Opens the selection-size dialog over this window for the view's
    // selection, the field of member (a Coordinates::RectMember) focused;
    // returns once it has closed. Nothing without a view or a picture in it.
    void OpenSelectionInput(int64_t member);

    // ---- menus
    // The window's share of an enabling pass; nothing without a facade.
    void Event_EnableMenuItems();
    // The zoom steps of the zoom-in and zoom-out commands: the zoom snapped
    // to the grid of its range (0.2 below 1, 0.5 up to 3, 1 above), then one
    // grid step on. Unbounded: the menu offers them only within 0.39 .. 12.
    static double ZoomedIn(double scale);
    static double ZoomedOut(double scale);
    // The probe of the Option key for the close-all item; SystemKeyState()
    // unless replaced, nullptr restores it (tests).
    static void SetMenuKeyState(std::shared_ptr<const KeyState> keys);

    // View and selection commands.
    bool _ViewOrgsize_Action();
    bool _ViewLarge_Action();
    bool _ViewSmall_Action();
    bool _ViewReSize_Action();
    bool _ViewInputSize_Action();
    bool _EditCopy_Action();
    bool _EditSelectAll_Action();
    bool _EditSelectNone_Action();
    bool _EditSelectInput_Action();
    bool _FileClose_Action();
    bool _FileCloseAll_Action();
    bool _FileAddtoFavorite_Action();
    // Needs a slideshow of a list (ViewerOFIHooks); its item stays disabled
    // until one is registered.
    bool _SlideStart_Action();
    bool _WindowFullScreen_Action();
    bool _ViewToolbar_Action();
    bool _ViewGuide_Action();

    // Commands on the current tab's picture.
    bool _EditUndo_Action();
    bool _EditRedo_Action();
    // Over the tab's file; a save that does not go ahead asks for a new name.
    bool _FileSaveSeve_Action();
    bool _FileSaveSeveAs_Action();
    // One picture per page, turned to the page's orientation; a note when
    // the tab has no picture.
    bool _FilePrintPic_Action();
    bool _FileInfo_Action();

    // Edits of the current tab's picture. Each is posted to the tab's editor
    // (a new undo step once it has run) and its copy, settings only, becomes
    // the application's last action. Nothing without a picture; an edit with
    // settings asks for them first, and a cancel posts nothing.
    bool _MPicRefH_Action();
    bool _MPicRefV_Action();
    bool _MPicTurnL_Action();
    bool _MPicTurnR_Action();
    bool _MPicRotateWithAngle_Action();
    bool _MPicResize_Action();
    bool _MPicColorHSV_Action();
    bool _MPicFilterEdit_Action();
    bool _MPicFilterItem_Action(int64_t index);
    bool _MPicPluginItem_Action(int64_t index);
    // Crops to the tab's selection at once (main thread), one undo step; the
    // selection then covers the whole cropped picture.
    bool _MPicClop_Action();
    // Posts a fresh copy of the last action on the current tab, without a
    // dialog; a Core Image filter takes this tab's selection.
    bool _MPicLastAction_Action();

    // The filter's dialog, previewing in the window's view, then the filter
    // posted for the current tab's picture within the selection of now.
    // False without a view or picture, or when the dialog was cancelled.
    bool ExecCIFilter(const std::shared_ptr<ZbCoreImage::ZbCIFilter>& filter);
    bool _MPicCustomCIHSVAdjust_Action();
    bool _MPicCIColorControls_Action();
    bool _MPicCIExposureAdjust_Action();
    bool _MPicCIGammaAdjust_Action();
    bool _MPicCIGaussianBlur_Action();
    bool _MPicCIUnsharpMask_Action();
    bool _MPicCINoiseReduction_Action();
    bool _MPicCIMotionBlur_Action();
    bool _MPicCIZoomBlur_Action();
    bool _MPicCICrystallize_Action();
    bool _MPicCIBloom_Action();
    bool _MPicCIGloom_Action();
    bool _MPicCIEdges_Action();
    bool _MPicCIPixellate_Action();
    bool _MPicCIPointillize_Action();
    bool _MPicCIKaleidoscope_Action();
    bool _MPicCIEdgeWork_Action();
    bool _MPicCITriangleTitle_Action();

protected:
    bool IsUpdating() const { return updating_; }
    // Places and titles the window from the status (see above).
    virtual void MUpdateWindow(const PictureWindowStatusRef& status);
    // Sizes the window to a status's frame and moves it to the frame's
    // position when it has one; without one (-1, -1) the window stays where
    // the window manager put it.
    void PlaceFrame(const Coordinates::sRect& frame);

    // ---- events for the subclass
    virtual void Event_ViewerOpen(const std::shared_ptr<PictureViewerInterface>& /*vif*/) {}
    virtual void Event_ViewerStatusChanged(const PictureWindowStatusRef& /*status*/) {}
    virtual void Event_ViewerRedrawReqired(const PictureWindowStatusRef& /*status*/) {}
    // The tab (and the status) current at the last application; raised when
    // another one is current now, before the subclass refreshes.
    virtual void Event_CurrentStackSwitched(const ItemStatusStackRef& /*oldStack*/) {}
    virtual void Event_CurrentStatusSwitched(const PictureViewerStatusRef& /*oldStatus*/) {}
    virtual MivoImgViewEdit* Event_RequestViewEditor() { return nullptr; }
    virtual bool Event_ViewerCancelCloseTab(const ItemStatusStackRef& /*stack*/) { return false; }
    virtual bool Event_ViewerCancelCloseAllTabs() { return false; }

    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Posts the edit on the current tab (see the edit commands).
    void PostPicEdit(const std::shared_ptr<PicEditTask>& task, bool withSettings);
    template <class Filter>
    bool PrCIFilter();

    void PlaceContents();
    // Writes the window's frame into the status; false while applying one
    // or without a facade.
    bool StoreFrame();

    std::shared_ptr<PictureViewerInterface> vif_;
    ItemStatusStackRef lastStack_;
    ItemStatusRef lastStatus_;
    bool updating_ = false;
    bool closed_ = false;
    QTimer resizeSettle_;
    QMenuBar* menuBar_ = nullptr;
    QWidget* contents_ = nullptr;
};

} // namespace kavio
