// WinTabFolderView: the tabbed folder window of one folder viewer, on the
// folder-window base (ViewerBaseWindow). Its controller (ViewerInterface)
// makes it through the window maker RegisterMaker installs and binds it with
// Init.
//
// Construction: Layout sets the window's own properties (title MC.Kavio,
// 573 x 470, at least 480 x 300, at most 32000 x 32000, white background);
// CreateControls then runs _CreateControls0, which makes the 26 members of
// MemberTable() in table order, one at a time: make, register under its
// name, caption or icon, designed properties (geometry, edge locks, parent,
// visibility, enabled state, settings), binding of its events to the
// handlers below. The members live on the window's Contents() (below its
// menu bar); the table's coordinates are the contents' (window coordinates)
// also for members inside the toolbar or the side bar; they are mapped into
// the parent. Members are stacked in creation order; the tab order follows the
// table's tab places, parents' children after their parent.
//
// Members are reached only through their accessors (MPanelM() ...), which
// look the member up by name: a missing member raises NilObjectException,
// one of another class IllegalCastException.
//
// Handlers: each takes the member first. They change the controller's status
// (VIF()->Status()) or call the command layer, then ask the controller to
// redraw; none moves or paints a member itself. Without a controller they
// do nothing. Only the tree's drop handler catches (it logs a failed drop).
//
// Main thread only. Layout and the member construction catch nothing: a
// failure stops the construction and reaches the maker's caller.
#pragma once

#include "folderview/window/EdgeLocks.h"
#include "folderview/window/FolderMenuItems.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "model/KavioFile.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QScrollBar;
class QTimer;
class QKeyEvent;
class QWheelEvent;

namespace kavio {

class BevelButton;
class FolderViewerDirTree;
class FolderViewerSep;
class FolderViewerTabBar;
class FolderViewerToolBar;
class IncrementalFileSearch;
class KavioFileViewPanel;
class MivoImgEditor;
class KavioFolder;
class KavioFolderListbox;
class KavioPanelBaseIF;
class KavioSingleViewPanel;
class MivoFolderTreeListItem;
class MivoTabBar;
class MivoTabItem;
class SideFilePreview;
class SidePreviewIF;
class SmoothSlider;

class WinTabFolderView : public ViewerBaseWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 573;
    static constexpr int kHeight = 470;
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 300;
    static constexpr int kMaxEdge = 32000;

    // One member as designed. Coordinates are window coordinates; tab is the
    // member's place in its parent's tab order (-1: none, the timer).
    struct MemberSpec {
        const char* name;
        const char* parent; // nullptr: the window
        QObject* (*make)(QWidget* parent);
        int left, top, width, height;
        EdgeLocks::Edges locks;
        bool visible;
        bool enabled;
        int tab;
        bool tabStop;
        // Caption or icon, then the member's other settings (may be null).
        void (WinTabFolderView::*setup)(QObject* member);
        // Binds the member's events to the window's handlers (may be null).
        void (WinTabFolderView::*bind)(QObject* member);
    };
    // The 26 members in creation order.
    static const std::vector<MemberSpec>& MemberTable();

    explicit WinTabFolderView(QWidget* parent = nullptr);
    ~WinTabFolderView() override;

    // Makes the controllers' new windows WinTabFolderViews (start-up).
    static void RegisterMaker();

    // --- construction
    virtual void Layout();
    virtual void CreateControls();
    virtual void _CreateControls0();

    // --- members by name
    // The member registered under the name; nullptr for none.
    QObject* FindMember(const QString& name) const;
    // The names in registration order.
    const QStringList& MemberNames() const { return memberNames_; }
    // The member as T: NilObjectException when none is registered under the
    // name, IllegalCastException when it is of another class.
    template <class T>
    T* MemberAs(const char* name) const {
        QObject* member = MemberOrRaise(name);
        if (auto* typed = dynamic_cast<T*>(member)) return typed;
        RaiseWrongClass(name);
    }

    KavioFileViewPanel* MPanelM() const;
    FolderViewerTabBar* MTabbar() const;
    FolderViewerToolBar* MToolbar() const;
    QLabel* StaticText3() const;
    BevelButton* MBack() const;
    BevelButton* MPrev() const;
    SmoothSlider* MIconSize() const;
    QLabel* STSize() const;
    BevelButton* BBViewModeM() const;
    BevelButton* BBViewModeS() const;
    QLabel* STSize1() const;
    IncrementalFileSearch* TFSearch() const;
    QLabel* StaticText21() const;
    QLabel* StaticText1() const;
    QTimer* TimerContInitChecker() const;
    QWidget* MSidebar() const;
    SideFilePreview* MPreviewM() const;
    FolderViewerSep* MSidebarSepV() const;
    FolderViewerDirTree* MDirList() const;
    KavioFolderListbox* MPreviewS() const;
    FolderViewerSep* MSideSep() const;
    KavioSingleViewPanel* MPanelS() const;
    QLabel* StaticText11() const;
    BevelButton* MUp() const;
    QScrollBar* MScrollY() const;
    QLineEdit* TF_Focus_Dummy() const;

    // --- member handlers: panel, toolbar, buttons, slider, search, timer
    // (WinTabFolderViewControls.cpp)
    virtual void MPanelM_Open(KavioFileViewPanel* panel);
    virtual bool MPanelM_ContextualMenuAction(KavioFileViewPanel* panel, QAction* item);
    virtual bool MPanelM_ConstructContextualMenu(KavioFileViewPanel* panel, QMenu* base);
    virtual void MToolbar_Open(FolderViewerToolBar* bar);
    virtual void MBack_Action(BevelButton* button);
    virtual void MPrev_Action(BevelButton* button);
    virtual void MIconSize_MouseExit(SmoothSlider* slider);
    virtual void MIconSize_ValueChanged(SmoothSlider* slider);
    virtual void BBViewModeM_Action(BevelButton* button);
    virtual void BBViewModeM_Open(BevelButton* button);
    virtual void BBViewModeS_Action(BevelButton* button);
    virtual void BBViewModeS_Open(BevelButton* button);
    virtual void TFSearch_SearchFocused(IncrementalFileSearch* field, const KavioFileRef& file, const QString& kind);
    virtual void TFSearch_SearchSelected(IncrementalFileSearch* field, const KavioFileRef& file, const QString& kind);
    // The search choices whose look has not answered yet, of every window (tests).
    static int SearchChoicesUnderWay();
    virtual void TimerContInitChecker_Action(QTimer* timer);
    virtual void MUp_Action(BevelButton* button);

    // --- member handlers: splitters, folder tree, item list, scroll bar
    // (WinTabFolderViewSidebar.cpp)
    virtual void MSidebarSepV_Open(FolderViewerSep* sep);
    virtual bool MSidebarSepV_MouseDown(FolderViewerSep* sep, int x, int y);
    virtual void MSidebarSepV_MouseDrag(FolderViewerSep* sep, int x, int y);
    virtual void MDirList_Change(FolderViewerDirTree* tree, MivoFolderTreeListItem* item);
    virtual void MDirList_Open(FolderViewerDirTree* tree);
    virtual void MDirList_DropObject(FolderViewerDirTree* tree, const QMimeData* drag, int row, Qt::DropAction action);
    virtual void MPreviewS_FileChanged(KavioFolderListbox* list);
    virtual void MPreviewS_Change(KavioFolderListbox* list);
    virtual void MSideSep_Open(FolderViewerSep* sep);
    virtual bool MSideSep_MouseDown(FolderViewerSep* sep, int x, int y);
    virtual void MSideSep_MouseDrag(FolderViewerSep* sep, int x, int y);
    virtual void MSideSep_MouseUp(FolderViewerSep* sep, int x, int y);
    virtual void MScrollY_ValueChanged(QScrollBar* bar);

    // --- tab bar (WinTabFolderViewTabs.cpp)
    // Binds the tab bar's events to the MTabbar_ handlers.
    void BindMTabbar(FolderViewerTabBar* bar);
    // A user action on the bar becomes a change of the controller's tab table
    // and a redraw; the tab update then makes the bar agree with the table.
    // The counts of bar and table tell the user's add and close from that
    // mirroring. Without a controller they do nothing.
    // Files of every type may be dropped on a tab.
    virtual void MTabbar_Open(MivoTabBar* bar);
    // A tab the user added becomes a new tab on the home folder (taken away
    // again when the viewer refuses it).
    virtual void MTabbar_TabAdded(MivoTabBar* bar, MivoTabItem* tab);
    virtual void MTabbar_TabChanged(MivoTabBar* bar, MivoTabItem* previous, MivoTabItem* current);
    // The user's close goes to the viewer; true keeps the bar's tab.
    virtual bool MTabbar_TabRemoving(MivoTabBar* bar, MivoTabItem* tab, int current);
    virtual void MTabbar_TabRemoved(MivoTabBar* bar, MivoTabItem* tab);
    virtual void MTabbar_TabReordered(MivoTabBar* bar, MivoTabItem* tab, int from, int to);
    // The dropped local files move (Ctrl: copy) into the tab's folder, which
    // the bar made current; a failure is logged.
    virtual void MTabbar_DropObject(MivoTabBar* bar, const QMimeData* drag, int index, Qt::DropAction action);
    // The tab's history, the same object, moves into the window of the
    // target bar at targetIndex, or into a new window (no target); a source
    // left without tabs closes (its controller lets go of it with
    // deleteLater). A target bar of no folder window changes nothing.
    virtual void MTabbar_TabTearoff(MivoTabBar* bar, MivoTabItem* tab, int index, MivoTabBar* target, int targetIndex);

    // --- menu commands and their binding (WinTabFolderViewMenu.cpp)
    // Registers the folder window's 78 menu bindings with the window, raised
    // once by the constructor: EditSelectAll, EditSelectNone and EditCopy
    // with this class's handlers, then the base window's (FolderMenuBindings).
    // Raises IllegalCastException for a window that is no folder window.
    static void AddMenuHandlers(QWidget* window);
    // The item of the window's menu bar (the application's one bar) by name
    // and index, as T; see FolderMenuItems::Find.
    template <class T = MenuItem>
    T* MenuBarItem(const QString& name, int64_t index = 0) const {
        return FolderMenuItems::Find<T>(Menus::CurrentBar(), name, index);
    }

    // --- status application, refresh steps and input [status]
    // (WinTabFolderViewStatus.cpp, WinTabFolderViewRefresh.cpp,
    // WinTabFolderViewInput.cpp). The status application runs, under one
    // guard that logs under "WinTabFolderView", the current-file rule and
    // then MBeforeUpdateWindow, MBeforeUpdateMemberPos, MUpdateToolbar,
    // MUpdateTab, MUpdateSidebar, MUpdatePanel, MUpdateFInfo and the tab's
    // thumbnail; a step that raises ends the pass. The steps raise
    // NilObjectException for a missing status, folder or member.
    virtual void MBeforeUpdateWindow(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                                     const ViewerStatusRef& entry);
    // The members' frames from the status; the flags tell whether each of
    // toolbar, tab bar, side bar and main panel was shown, hidden, moved or
    // resized.
    virtual void MBeforeUpdateMemberPos(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                                        const ViewerStatusRef& entry, bool& toolbarChanged, bool& tabbarChanged,
                                        bool& sidebarChanged, bool& panelChanged);
    virtual void MUpdateToolbar(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                                const ViewerStatusRef& entry, bool toolbarChanged);
    virtual void MUpdateTab(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                            const ViewerStatusRef& entry, bool tabbarChanged);
    virtual void MUpdateSidebar(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                                const ViewerStatusRef& entry, bool sidebarChanged, const KavioFileRef& file);
    virtual void MUpdatePanel(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                              const ViewerStatusRef& entry, bool panelChanged);
    // Retargets the file-information window (FileInfoTarget) to the file, or
    // to the entry's folder without one, when that is another object.
    virtual void MUpdateFInfo(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                              const ViewerStatusRef& entry, const KavioFileRef& file);
    // See FolderWindowRules::SetControlRect; NilObjectException for none.
    bool SetControlRect(QWidget* control, const Coordinates::sRect& rect);
    // Shows toolbar, tab bar, side bar and scroll bar.
    void ShowMember();

    // Keys no control took: handed to the visible panel unless the process's
    // throttle swallows a repeat (KeyThrottle); always handled.
    virtual bool Event_KeyDown(const QString& key);
    // deltaY in notches, positive downwards: scrolls the current entry by
    // whole rows and redraws; 0 changes nothing. Always handled.
    virtual bool Event_MouseWheel(int x, int y, int deltaX, int deltaY);
    // The visible panel as picture editor (the single view), else nullptr.
    MivoImgEditor* Event_RequestViewEditor() override;
    // Menu handlers: true when handled (Copy is not handled in the grid).
    bool _EditSelectAll_Action() override;
    bool _EditSelectNone_Action() override;
    virtual bool _EditCopy_Action();

protected:
    static constexpr int kWheelNotch = 120; // angleDelta of one wheel notch
    void Event_ViewerOpen(const std::shared_ptr<ViewerInterface>& controller) override;
    void Event_ViewerStatusChanged(const ViewerWindowStatusRef& status) override;
    void Event_ViewerRedrawReqired(const ViewerWindowStatusRef& status) override;
    Coordinates::sRange Event_RequestViewRange() override;
    Coordinates::sSize Event_RequestViewCount() override;
    void Event_RequestPanelRedraw(int64_t index) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void PrApplyStatus(const ViewerWindowStatusRef& status);
    KavioFileRef PrCurrentFile(ViewerStatus& entry);
    void PrSetProxyIcon(KavioPanelBaseIF& panel, const ViewerStatus& entry);
    void PrUpdateThumbnail(const ViewerStatusRef& entry);
    // Re-roots the tree on the folder when its selection is elsewhere, else
    // reads the folder's row again, when open, once the folder was listed
    // again (a folder made or removed from outside shows in the tree as in
    // the grid).
    void PrUpdateTreeRoot(KavioFolder& folder);
    // The load time of the folder the tree last looked at.
    double treeListingTime_ = -1;
    void PrUpdateScrollBar(int value, int pageStep, int maximum);
    int wheelRest_ = 0;

public:
    // --- end of [status]

    // --- the panels of a status (WinTabFolderViewPanels.cpp)
    // With a status: shows the panel (preview) of its view type, hides the
    // other and answers the shown one; without: the visible one, MPanelM
    // (MPreviewM) first. Never nullptr. Switching into the single view takes
    // the keyboard focus from the search field (the arrows step pictures).
    virtual KavioPanelBaseIF* GetMainPanel(const ViewerStatusRef& status = nullptr);
    virtual SidePreviewIF* GetPreview(const ViewerStatusRef& status = nullptr);

    // Window coordinates of a member's rectangle (what the table's numbers
    // mean), whatever its parent: those of the window's contents, below its
    // menu bar.
    QRect WindowRect(const QWidget* member) const;

private:
    // Construction steps of one member.
    QObject* MakeMember(const MemberSpec& spec);
    void RegisterMember(const char* name, QObject* member);
    void ApplyDesign(const MemberSpec& spec, QObject* member);
    void ApplyTabOrder();

    QObject* MemberOrRaise(const char* name) const;
    [[noreturn]] static void RaiseWrongClass(const char* name);

    // The current status of the controller's current tab (nullptr without
    // controller or tab).
    ViewerStatusRef CurrentStatus() const;
    ViewerWindowStatusRef WindowStatus() const;
    // Back to the grid (MBack and MUp in the single view).
    void BackToGrid();

    // Settings and captions of the members (WinTabFolderViewMembers.cpp).
    void SetupPanelM(QObject* member);
    void SetupTabbar(QObject* member);
    void SetupToolbar(QObject* member);
    void SetupLabel(QObject* member);
    void SetupBevel(QObject* member);
    void SetupSlider(QObject* member);
    void SetupSearch(QObject* member);
    void SetupTimer(QObject* member);
    void SetupSidebar(QObject* member);
    void SetupPreviewM(QObject* member);
    void SetupSep(QObject* member);
    void SetupDirList(QObject* member);
    void SetupPreviewS(QObject* member);
    void SetupPanelS(QObject* member);
    void SetupScrollY(QObject* member);
    void SetupFocusDummy(QObject* member);

    // Bindings (WinTabFolderViewBindings.cpp).
    void BindPanelM(QObject* member);
    void BindTabbar(QObject* member);
    void BindToolbar(QObject* member);
    void BindBack(QObject* member);
    void BindPrev(QObject* member);
    void BindIconSize(QObject* member);
    void BindViewModeM(QObject* member);
    void BindViewModeS(QObject* member);
    void BindSearch(QObject* member);
    void BindTimer(QObject* member);
    void BindSidebarSepV(QObject* member);
    void BindDirList(QObject* member);
    void BindPreviewS(QObject* member);
    void BindSideSep(QObject* member);
    void BindUp(QObject* member);
    void BindScrollY(QObject* member);

    QHash<QString, QPointer<QObject>> members_;
    QStringList memberNames_;
};

} // namespace kavio
