// The folder window's handlers of its panel, toolbar, buttons, slider, search
// field and start-up timer.
#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/util/Helpers.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/panels/grid/KavioFileViewPanel.h"
#include "folderview/tabs/FolderViewerItemContext.h"
#include "folderview/toolbar/FolderViewerToolBar.h"
#include "folderview/window/FolderWindowRules.h"
#include "folderview/window/BevelButton.h"
#include "folderview/window/WinTabFolderView.h"
#include "model/KavioFolderMng.h"
#include "model/bundle/BundlePictures.h"
#include "search/IncrementalFileSearch.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"
#include "viewers/ViewerCommandHooks.h"
#include "widgets/controls/SmoothSlider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <cmath>

namespace kavio {

namespace {

constexpr int kToolbarMarginLeft = 257;
constexpr int kToolbarMarginRight = 165;
const QString kViewTypeGrid;
const QString kViewTypeSingle = QStringLiteral("single");
const QString kKindCurrentFolder = QStringLiteral("crdir");

} // namespace

// ---------------------------------------------------------------- panel

void WinTabFolderView::MPanelM_Open(KavioFileViewPanel* panel) { panel->setAcceptDrops(true); }

bool WinTabFolderView::MPanelM_ContextualMenuAction(KavioFileViewPanel*, QAction* item) {
    FolderViewerItemContext::DoAction(item, VIF());
    return false;
}

bool WinTabFolderView::MPanelM_ConstructContextualMenu(KavioFileViewPanel*, QMenu* base) {
    FolderViewerItemContext::CreateMenu(base, VIF());
    return false;
}

// ---------------------------------------------------------------- toolbar and buttons

void WinTabFolderView::MToolbar_Open(FolderViewerToolBar* bar) {
    bar->MarginLeftPx = kToolbarMarginLeft;
    bar->MarginRightPx = kToolbarMarginRight;
}

void WinTabFolderView::BackToGrid() {
    ViewerCommandHooks::ViewerOFI_SetViewType(VIF(), kViewTypeGrid);
    VIF()->Redraw();
}

void WinTabFolderView::MBack_Action(BevelButton*) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status) return;
    if (status->SingleView) {
        BackToGrid();
    } else {
        VIF()->History_Back();
    }
}

void WinTabFolderView::MPrev_Action(BevelButton*) {
    if (VIF()) VIF()->History_Prev();
}

void WinTabFolderView::MUp_Action(BevelButton*) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status) return;
    if (status->SingleView) {
        BackToGrid();
        return;
    }
    // The folder as the window last saw it: the button asks no disk (the
    // parent's window opens on a worker).
    const KavioFolderRef folder = VIF()->Folder();
    if (!folder || !folder->LastKnownExists()) return;
    const FolderItem parent = folder->LastKnownTrueItem().Parent();
    if (parent.IsNull()) return;
    VIF()->Open(KavioFolderMng::NewKavioFolderForWindow(parent));
}

void WinTabFolderView::MIconSize_MouseExit(SmoothSlider*) {}

void WinTabFolderView::MIconSize_ValueChanged(SmoothSlider* slider) {
    const int value = slider->value();
    if (const ViewerStatusRef status = CurrentStatus(); status && status->IconSize != value) {
        status->IconSize = value;
        VIF()->Redraw();
    }
    STSize()->setText(QString::number(value));
}

void WinTabFolderView::BBViewModeM_Action(BevelButton* button) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status || !button->Value() || !status->SingleView) return;
    ViewerCommandHooks::ViewerOFI_SetViewType(VIF(), kViewTypeGrid);
    VIF()->Redraw();
}

void WinTabFolderView::BBViewModeM_Open(BevelButton* button) {
    button->SetIcon(button->Value() ? PicButtonMulti2() : PicButtonMulti());
}

void WinTabFolderView::BBViewModeS_Action(BevelButton* button) {
    const ViewerStatusRef status = CurrentStatus();
    if (!status || !button->Value() || status->SingleView) return;
    ViewerCommandHooks::ViewerOFI_SetViewType(VIF(), kViewTypeSingle);
    VIF()->Redraw();
}

void WinTabFolderView::BBViewModeS_Open(BevelButton* button) {
    button->SetIcon(button->Value() ? PicButtonSingle2() : PicButtonSingle());
}

// ---------------------------------------------------------------- search field

void WinTabFolderView::TFSearch_SearchFocused(IncrementalFileSearch*, const KavioFileRef& file, const QString& kind) {
    if (!file || !VIF() || kind != kKindCurrentFolder) return;
    const KavioFolderRef folder = VIF()->Folder();
    if (!folder) return;
    const int n = folder->GetItemNum(file);
    KavioPanelBaseIF* panel = GetMainPanel();
    if (n < 1) return;
    const int64_t columns = FolderWindowRules::Columns(panel->GetXCount());
    const int64_t visibleRows = std::max<int64_t>(panel->GetYCount(), 0);
    const auto rows = int64_t(std::ceil(double(folder->Count()) / double(columns)));
    const int64_t row = int64_t(std::ceil(double(n) / double(columns))) - 1;
    // The top row stops where the last row is the bottom visible one, so the
    // focused item stays in view near the end of the folder.
    const int64_t top = Math::BetweenInt(row, 0, rows - visibleRows);
    folder->SelectNone();
    folder->SetSelect(n, true);
    if (const ViewerStatusRef status = CurrentStatus()) status->FirstIndex = top * columns;
    VIF()->Redraw(true);
}

namespace {
int g_searchChoicesUnderWay = 0; // main thread
} // namespace

int WinTabFolderView::SearchChoicesUnderWay() { return g_searchChoicesUnderWay; }

void WinTabFolderView::TFSearch_SearchSelected(IncrementalFileSearch*, const KavioFileRef& file, const QString&) {
    if (!VIF() || !file) return;
    ++g_searchChoicesUnderWay;
    // Whether the result is there and a folder is asked on a thread of its
    // own (its disk may not answer); the window opens it once known.
    StartDetachedThread([file, window = QPointer<WinTabFolderView>(this)] {
        const bool there = file->Exists();
        const FolderItem item = there ? file->GetFolderItem() : FolderItem();
        const bool isFolder = there && (item.IsFolder() || item.ResolveAlias().IsFolder());
        MainThreadCallbackExecutor::Post([file, window, there, item, isFolder] {
            --g_searchChoicesUnderWay;
            if (!there || !window || !window->VIF()) return;
            if (isFolder) {
                KavioFolderRef folder = std::dynamic_pointer_cast<KavioFolder>(file);
                if (!folder) folder = KavioFolderMng::NewKavioFolderForWindow(item);
                window->VIF()->Open(folder);
                return;
            }
            KavioViewersMng::OpenFolderItem(item);
        });
    });
}

// ---------------------------------------------------------------- start-up check

void WinTabFolderView::TimerContInitChecker_Action(QTimer*) {
    if (!VIF()) return;
    const KavioFolderRef folder = VIF()->Folder();
    // Whether the folder is there is asked on a thread of its own: a folder
    // on a disk that hangs would hold every window. The answer counts while
    // the window still shows that folder; the folder goes back with it, to
    // be let go on the main thread.
    StartDetachedThread([folder, window = QPointer<WinTabFolderView>(this)]() mutable {
        const bool there = folder && folder->Exists();
        MainThreadCallbackExecutor::Post([folder = std::move(folder), window = std::move(window), there] {
            if (there || !window || !window->VIF() || window->VIF()->Folder() != folder) return;
            ErrMng::LogError(QStringLiteral("WinKavioViewer"),
                             QStringLiteral("タイムアウト：フォルダが見つかりません。ホームに移動します"));
            window->VIF()->Open(KavioFolderMng::NewKavioFolderForWindow(FolderViewerMng::ViewerMng_HomeFolder()));
        });
    });
}

} // namespace kavio
