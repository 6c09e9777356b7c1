/*
 * Carries one picture window through opening, tab changes, redraws and closing. The opening
 * methods change status_ first and then call Redraw, which hands the whole status to view_.
 * Closing runs through two methods that call each other: Close(true) asks tab by tab through
 * CloseTab, and CloseTab ends in Close(false) once a single tab is left. view_ is a QPointer, so a
 * window destroyed elsewhere reads as null and counts as closed. The window maker and the redraw
 * clock are shared by all viewers of the process.
 */
#include "picture/viewer/PictureViewerInterface.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolderMng.h"
#include "picture/viewer/WinPictureViewer.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"
#include "widgets/windows/WindowFront.h"

#include <cmath>
#include <mutex>

namespace kavio {

namespace {

const QString kFacadeSender = QStringLiteral("PictureViewer_Interface");
const QString kRedrawSender = QStringLiteral("ViewerInterface");

std::mutex g_clockMutex;
// Starts as the system clock on first use. Callers hold g_clockMutex for as long as they use the
// reference.
ClockFn& RedrawClock() {
    static ClockFn clock = SystemClock();
    return clock;
}

// Empty until SetWindowMaker fills it; PrMakeWindow then falls back to a WinPictureViewer.
PictureViewerInterface::WindowMaker& TheWindowMaker() {
    static PictureViewerInterface::WindowMaker maker;
    return maker;
}

// Copies the clock out under the lock and calls it after the release, so a slow clock, or one that
// sets the clock itself, cannot block on g_clockMutex.
double Now() {
    ClockFn clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = RedrawClock();
    }
    return clock();
}

// Milliseconds as "####.0#": the integer digits without a leading zero,
// one decimal always, the second when it is not zero ("12.5", ".25").
QString RedrawMilliseconds(double microseconds) {
    // Rounded once to hundredths of a millisecond, so carries come out right: 12996 microseconds
    // give 1300, shown as "13.0", and 3070 give 307, split into 3, 0 and 7 for "3.07". Zero gives
    // ".0".
    const int64_t hundredths = std::llround(microseconds / 10.0);
    const int64_t whole = hundredths / 100;
    const int64_t first = hundredths / 10 % 10;
    const int64_t second = hundredths % 10;
    QString text = whole > 0 ? QString::number(whole) : QString();
    text += QLatin1Char('.') + QString::number(first);
    if (second != 0) text += QString::number(second);
    return text;
}

} // namespace

PictureViewerInterface::PictureViewerInterface() = default;

std::shared_ptr<PictureViewerInterface> PictureViewerInterface::New(const KavioFileRef& file) {
    LogMng::AddToLog(kFacadeSender, QStringLiteral("Open:Viewer初期化開始"));
    // The order matters: PrMakeWindow calls Self, which needs a shared_ptr that already owns the
    // viewer, so this cannot move into the constructor. The status is set before the window is
    // initialised with the viewer, and the viewer is registered before a file is shown.
    auto viewer = std::make_shared<PictureViewerInterface>();
    viewer->status_ = std::make_shared<PictureWindowStatus>();
    viewer->PrMakeWindow();
    PictureViewerMng::RegistViewer(viewer);
    LogMng::AddToLog(kFacadeSender, QStringLiteral("Open:Viewer初期化完了"));
    if (file) viewer->Open(file);
    return viewer;
}

PictureViewerInterface::~PictureViewerInterface() {
    LogMng::AddToLog(QStringLiteral("PVIF"), QStringLiteral("VIF Closed"));
    // Only reached with a window when the viewer goes away without Close, which sets view_ to
    // null.
    if (view_) view_->close();
}

std::shared_ptr<PictureViewerInterface> PictureViewerInterface::Self() {
    return std::static_pointer_cast<PictureViewerInterface>(shared_from_this());
}

void PictureViewerInterface::PrMakeWindow() {
    const WindowMaker& maker = TheWindowMaker();
    view_ = maker ? maker() : new WinPictureViewer();
    view_->Init(Self());
}

bool PictureViewerInterface::Open(const KavioFileRef& file) {
    status_->GetStatus()->File = file;
    Redraw();
    return true;
}

bool PictureViewerInterface::OpenTab(const KavioFileRef& file) {
    status_->StatusTable()->InsertNewStack(true, -1);
    // Fetched after the insertion; file and size are both set before Redraw shows the tab.
    const PictureViewerStatusRef tab = status_->GetStatus();
    // The home folder is made as a window's is: its disk is asked on a worker.
    tab->File = file ? file : KavioFolderMng::NewKavioFolderForWindow(FolderViewerMng::ViewerMng_HomeFolder());
    tab->ImgSize = 0;
    Redraw();
    return true;
}

bool PictureViewerInterface::CloseTab(int64_t index) {
    const ItemStatusTableRef table = status_->StatusTable();
    // Checked before a negative index is resolved: with three tabs, 3 is refused and -1 becomes
    // the current index. A refusal by the window leaves the table untouched.
    if (index >= table->StackCount()) return false;
    if (index < 0) index = table->CrIndex();
    if (view_ && view_->ViewerCancelCloseTab(table->GetAt(index))) return false;
    if (table->StackCount() > 1) {
        table->RemoveStack(index);
        Redraw(true);
    } else {
        // The last tab stays in the table until Close clears it. False, because the window has
        // just been asked about this tab.
        Close(false);
    }
    return true;
}

// With askUser, tabs are closed from the highest index down, so a removal never shifts one still
// to be asked. Three tabs give 2, 1, 0, and the call for 0 finds a single tab and runs
// Close(false), which is why nothing is left to do after the loop. A refusal on the way returns
// false, but tabs closed before it stay closed. Without a window or tabs there is nobody to ask
// and the plain close runs.
bool PictureViewerInterface::Close(bool askUser) {
    const auto keep = Self(); // the registry lets go below
    if (askUser && view_ && status_->StatusTable()->StackCount() >= 1) {
        if (view_->ViewerCancelCloseAllTabs()) return false;
        for (int64_t i = status_->StatusTable()->StackCount() - 1; i >= 0; --i) {
            if (!CloseTab(i)) return false;
        }
        return true;
    }
    PictureViewerMng::UnRegistViewer(this);
    if (view_) {
        // The window closes on its own once it is no longer this viewer's.
        const QPointer<PictureViewerBaseWindow> window = view_;
        // Set to null before close(), so whatever the closing window calls back finds IsClosed
        // already true.
        view_ = nullptr;
        if (window && !window->IsClosed()) window->close();
    }
    // Cleared last, so the tab statuses still exist while the window closes.
    status_->ClearTable();
    return true;
}

void PictureViewerInterface::Redraw(bool full) {
    if (!MainThreadCallbackExecutor::IsMainThread()) {
        ErrMng::LogError(kRedrawSender,
                         QStringLiteral("バックグラウンドタスクから再描画が要求されました。メインスレッドに処理を依頼します"));
        const std::weak_ptr<Object> weak = weak_from_this();
        // If the viewer is gone when the callback runs, lock gives null and the redraw is dropped.
        MainThreadCallbackExecutor::Post([weak, full] {
            if (const auto viewer = std::static_pointer_cast<PictureViewerInterface>(weak.lock())) viewer->Redraw(full);
        });
        return;
    }
    try {
        const double start = Now();
        if (view_ && !view_->IsClosed()) {
            // The status is applied before the full redraw is raised, so the redraw works from the
            // new state.
            view_->ViewerStatusChanged(status_);
            if (full) {
                if (isRedrawNow_) ErrMng::LogError(kRedrawSender, QStringLiteral("再描画要求がネストしています"));
                isRedrawNow_ = true;
                view_->ViewerRedrawRequired(status_);
                isRedrawNow_ = false;
            }
        }
        const double elapsed = Now() - start;
        const QString message = QStringLiteral("Redraw:") + RedrawMilliseconds(elapsed) + QStringLiteral("ms");
        // In microseconds: 120000 logs "Redraw:120.0ms" as an error, while exactly 100000 still
        // goes to the developer log.
        if (elapsed > 100000.0)
            ErrMng::LogError(QStringLiteral("PVI"), message);
        else
            LogMng::AddToLog(QStringLiteral("PVI"), message);
    } catch (const std::exception& e) {
        ErrMng::LogError(kRedrawSender, QStringLiteral("再描画に失敗しました"));
        LogMng::AddToLog(kRedrawSender, ErrMng::MessageOf(e));
    }
}

bool PictureViewerInterface::Show() {
    // In front and active: a picture opened into a viewer behind another
    // window would otherwise change nothing the user can see.
    WindowFront::ShowInFront(view_);
    return false;
}

// Replaces the window while status_ and its tabs stay as they are; the closing full redraw fills
// the new window from them. view_ is null while the old window closes, so the viewer counts as
// closed until PrMakeWindow has run.
void PictureViewerInterface::Reflesh() {
    if (!view_ || view_->IsClosed()) return;
    const QPointer<PictureViewerBaseWindow> old = view_;
    old->hide();
    view_ = nullptr;
    old->close();
    PrMakeWindow();
    Redraw(true);
}

QWidget* PictureViewerInterface::ViewerWindow() const { return view_; }

bool PictureViewerInterface::IsClosed() const { return !view_ || view_->IsClosed(); }

KavioFileRef PictureViewerInterface::File() const { return status_->GetFile(); }

// Takes the file of each tab's current history entry. Tabs without a file are skipped, so
// positions in the result need not match tab indexes.
std::vector<KavioFileRef> PictureViewerInterface::Files() const {
    std::vector<KavioFileRef> files;
    try {
        const ItemStatusTableRef table = status_->StatusTable();
        for (int64_t i = 0; i < table->StackCount(); ++i) {
            const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(table->GetAt(i)->CrStatus());
            if (tab && tab->File) files.push_back(tab->File);
        }
    } catch (const std::exception&) {
        // What was gathered so far.
    }
    return files;
}

DictionaryRef PictureViewerInterface::GetArchiveViewer(bool withTabs) const { return status_->ArchiveAsDict(withTabs); }

// The archive is restored even without an open window; false then only means that nothing was
// redrawn.
bool PictureViewerInterface::SetArchiveViewer(const DictionaryRef& archive) {
    status_->InitWithArchiveDict(archive);
    if (!view_ || view_->IsClosed()) return false;
    Redraw();
    return true;
}

void PictureViewerInterface::SetWindowMaker(WindowMaker maker) { TheWindowMaker() = std::move(maker); }

void PictureViewerInterface::SetRedrawClock(ClockFn clock) {
    std::lock_guard lock(g_clockMutex);
    RedrawClock() = clock ? std::move(clock) : SystemClock();
}

} // namespace kavio
