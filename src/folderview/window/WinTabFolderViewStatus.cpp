// The folder window's status application: the current file, the window
// (title, proxy icon, frame), the members' places, the refresh steps in
// their order, the file-information target and the tab's thumbnail; the
// binding to the controller and the plain redraw request; the lookups of
// the main panel and the side preview.
#include "folderview/window/WinTabFolderView.h"

#include "core/errors/ErrMng.h"
#include "core/util/Helpers.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/panels/single/KavioSingleViewPanel.h"
#include "folderview/tabs/FolderViewerTabBar.h"
#include "folderview/tabs/ZbExWinMng.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/FileInfoTarget.h"
#include "folderview/window/FolderWindowRules.h"
#include "platform/cocoa/Foundation.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"
#include "style/KavioStyle.h"
#include "widgets/windows/WindowPlacing.h"

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>

namespace kavio {

namespace {

// Sender of the log entry for a failed status application; a failure to set the proxy icon is
// logged under ViewerBaseWindow instead.
const QString kWinTabFolderViewStatusSender = QStringLiteral("WinTabFolderView");

// Turns a null pointer into a NilObjectException that names the absent object, so the steps below
// can work on plain references. The reference is good only as long as some shared_ptr still owns
// the object.
template <class T>
T& Need(const std::shared_ptr<T>& object, const char* what) {
    if (!object) throw NilObjectException(QStringLiteral("WinTabFolderView: no ") + QLatin1String(what));
    return *object;
}

} // namespace

// ---- the status application

void WinTabFolderView::Event_ViewerStatusChanged(const ViewerWindowStatusRef& status) {
    // One try spans all the steps: a throw in one skips those after it, while what the earlier
    // ones did to the window stays. A std::exception ends here as a log entry and does not reach
    // the caller.
    try {
        PrApplyStatus(status);
    } catch (const std::exception& e) {
        ErrMng::LogError(kWinTabFolderViewStatusSender, e);
    }
}

void WinTabFolderView::PrApplyStatus(const ViewerWindowStatusRef& status) {
    Need(status, "status");
    const ItemStatusStackRef history = status->StatusTable()->CrStack();
    const ViewerStatusRef entry = status->GetStatus();
    // Settled before the steps run, because it may change the folder's selection and because the
    // sidebar and the file information must get the same file.
    const KavioFileRef file = PrCurrentFile(Need(entry, "current entry"));

    // Stays ahead of MUpdatePanel: the proxy icon is decided by comparing the folder the panel
    // holds at this point with the entry's folder.
    MBeforeUpdateWindow(status, history, entry);
    bool toolbarChanged = false, tabbarChanged = false, sidebarChanged = false, panelChanged = false;
    // Fills the four flags, each of which goes to the update of the same member, so the places
    // have to be set before those updates.
    MBeforeUpdateMemberPos(status, history, entry, toolbarChanged, tabbarChanged, sidebarChanged, panelChanged);
    MUpdateToolbar(status, history, entry, toolbarChanged);
    MUpdateTab(status, history, entry, tabbarChanged);
    MUpdateSidebar(status, history, entry, sidebarChanged, file);
    MUpdatePanel(status, history, entry, panelChanged);
    MUpdateFInfo(status, history, entry, file);
    // Comes after MUpdatePanel, so that the preview is taken from a panel that has already been
    // given this entry.
    PrUpdateThumbnail(entry);
}

// Picks the focused item, else the last one of the selection, else returns null, for which
// MUpdateFInfo puts in the folder. In single view it also has a side effect: one item, chosen from
// FirstIndex and the folder's count, becomes the only selected one. Throws when the entry has no
// folder.
KavioFileRef WinTabFolderView::PrCurrentFile(ViewerStatus& entry) {
    KavioFolder& folder = Need(entry.Folder, "folder");
    // The selection and the focused number are both fetched before the single view branch below
    // changes the selection.
    const KFListRef selection = folder.Selection();
    const int focused = folder.GetFocusedNum();
    if (entry.SingleView) {
        folder.SelectNone();
        folder.SetSelect(int(FolderWindowRules::SingleViewNum(entry.FirstIndex, folder.Count())), true);
    }
    KavioFileRef file;
    if (focused > 0) file = folder.GetContentsAtNum(focused);
    // With three files selected this takes index 2. The count check keeps an empty selection from
    // asking for index -1.
    if (!file && selection && selection->Count() > 0) file = selection->GetFileAtIndex(selection->Count() - 1);
    return file;
}

// The entry stores the panel's preview and the tab takes it from the entry, so both hold the same
// picture. With no current tab only the entry is updated.
void WinTabFolderView::PrUpdateThumbnail(const ViewerStatusRef& entry) {
    entry->SetThumbnail(GetMainPanel(entry)->GetPreview());
    if (MivoTabItem* tab = MTabbar()->CrTab()) tab->Thumbnail = entry->GetThumbnail();
}

// ---- window, members, file information

void WinTabFolderView::MBeforeUpdateWindow(const ViewerWindowStatusRef& status, const ItemStatusStackRef& history,
                                           const ViewerStatusRef& entry) {
    const QString title = PlainText::WindowTitle(Need(history, "history").Name(-1));
    KavioPanelBaseIF* panel = GetMainPanel(entry);
    if (!StringUtil::Equals(windowTitle(), title)) setWindowTitle(title);
    PrSetProxyIcon(*panel, *entry);

    const Coordinates::sRect frame = status->GetContainerRect();
    // A negative left or top: no position yet, the window manager places
    // the window.
    const auto given = [](int64_t v) { return v < 0 ? std::nullopt : std::optional<int>(int(v)); };
    // The container's height leaves out the menu bar: a height of 600 with a bar of 24 makes a
    // window of 624. Left and top are judged separately, and 0 counts as a real position.
    WindowPlacing::Place(this, given(frame.x), given(frame.y), QSize(int(frame.w), int(frame.h) + MenuBarHeight()));
}

void WinTabFolderView::PrSetProxyIcon(KavioPanelBaseIF& panel, const ViewerStatus& entry) {
    const KavioFolderRef& folder = entry.Folder;
    // Nothing to do while the panel already holds this very folder object, so the native window is
    // touched only on a change of folder.
    if (panel.CrFolder() == folder || !folder || !folder->LastKnownExists()) return;
    // Caught here and not left to Event_ViewerStatusChanged: a window without a native counterpart
    // loses just its icon, and the remaining steps of the status application still run.
    try {
        const FolderItem item = folder->LastKnownTrueItem();
        std::optional<CocoaLibMod::NSWindow> window = ZbExWinMng::CocoaWindow(this);
        if (!window) throw NilObjectException(QStringLiteral("no native window"));
        window->setRepresentedURL(CocoaLibMod::NSURL::FileURLWithPathBytes(item.PathBytes()));
    } catch (const std::exception&) {
        ErrMng::LogError(QStringLiteral("ViewerBaseWindow"), QStringLiteral("Fail to NSWindow.setRepresentedURL : f=") +
                                                                  folder->LastKnownTrueItem().ShellPath());
    }
}

void WinTabFolderView::MBeforeUpdateMemberPos(const ViewerWindowStatusRef& status, const ItemStatusStackRef&,
                                              const ViewerStatusRef& entry, bool& toolbarChanged,
                                              bool& tabbarChanged, bool& sidebarChanged, bool& panelChanged) {
    toolbarChanged = SetControlRect(MToolbar(), status->GetToolbarRect());
    tabbarChanged = SetControlRect(MTabbar(), status->GetTabbarRect());
    sidebarChanged = SetControlRect(MSidebar(), status->GetSidebarRect());
    panelChanged = SetControlRect(GetMainPanel(entry)->ViewObject(), status->GetPanelRect());
    // The result is dropped because no later step asks whether the scroll bar's place changed.
    SetControlRect(MScrollY(), status->GetScrollYRect());
}

// A null control throws, which ends the whole status application, so each member must exist before
// a status arrives.
bool WinTabFolderView::SetControlRect(QWidget* control, const Coordinates::sRect& rect) {
    if (!control) throw NilObjectException(QStringLiteral("SetControlRect: no control"));
    return FolderWindowRules::SetControlRect(control, rect);
}

void WinTabFolderView::MUpdateFInfo(const ViewerWindowStatusRef&, const ItemStatusStackRef&,
                                    const ViewerStatusRef& entry, const KavioFileRef& file) {
    const KavioFileRef target = file ? file : KavioFileRef(entry->Folder);
    // Compares pointers, not paths: the target is set again when another object stands for the
    // same file, and left alone when it is the same object.
    if (FileInfoTarget::Get() != target) FileInfoTarget::Set(target);
}

// ---- binding and the plain redraw

void WinTabFolderView::Event_ViewerOpen(const std::shared_ptr<ViewerInterface>& controller) {
    // Both panels and the toolbar get the controller before ShowMember makes the members visible.
    MPanelS()->SetViewerSelfInterface(controller);
    MPanelM()->SetViewerSelfInterface(controller);
    MToolbar()->SetInterface(controller);
    ShowMember();
    const KavioStyleRef style = KavioStyle::StyleForPackage(QStringLiteral("app.folderView.panel"));
    // A changed copy of the window's own palette, so the roles not set here keep their colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, style->PropColor(QStringLiteral("fillColor")).ToQColor());
    setPalette(palette);
    setAutoFillBackground(true);
    // The menu bar lies on the window's colour: its titles take the theme's
    // text colour, so that they read on a dark theme's window as on a light
    // one's.
    if (QMenuBar* bar = WindowMenuBar()) {
        const QColor text = style->PropColor(QStringLiteral("textColor")).ToQColor();
        QPalette titles = bar->palette();
        // Which of these roles a menu title is drawn with depends on the Qt style, so all three
        // get the theme's colour.
        titles.setColor(QPalette::WindowText, text);
        titles.setColor(QPalette::ButtonText, text);
        titles.setColor(QPalette::Text, text);
        bar->setPalette(titles);
    }
}

void WinTabFolderView::ShowMember() {
    MToolbar()->setVisible(true);
    MTabbar()->setVisible(true);
    MSidebar()->setVisible(true);
    MScrollY()->setVisible(true);
}

// Applies no status: the argument is ignored and the panel is looked up without an entry, so
// title, places and selection stay as they are.
void WinTabFolderView::Event_ViewerRedrawReqired(const ViewerWindowStatusRef&) {
    GetMainPanel(nullptr)->Redraw();
    if (Updater()) Updater()->SetPeriod(1);
}

} // namespace kavio
