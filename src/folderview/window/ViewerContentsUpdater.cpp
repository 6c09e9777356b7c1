#include "folderview/window/ViewerContentsUpdater.h"

#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "folderview/commands/ViewerInterface.h"
#include "model/KavioFolderMng.h"
#include "model/previews/PreviewService.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/AppQuitting.h"
#include "viewers/FolderViewerMng.h"

#include <QtWidgets/QWidget>
#include <mutex>
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace kavio {

namespace {

const QString kViewerContentsUpdaterSender = QStringLiteral("ViewerContentsUpdater");
const QString kVCU = QStringLiteral("VCU");

int ViewerContentsUpdaterKey(int64_t index) { return int(std::clamp<int64_t>(index, INT_MIN, INT_MAX)); }

// The folder's path as last known: the ticks ask its disk nothing.
QString PathOf(const KavioFile& folder) { return folder.LastKnownItem().NativePath(); }

// The nearest folder above a folder gone that is still there; null when
// none is. Any thread: it asks the disk.
FolderItem NearestFolderLeft(const KavioFile& gone) {
    for (FolderItem up = gone.LastKnownItem().Parent(); !up.IsNull(); up = up.Parent())
        if (up.IsFolder()) return up;
    return FolderItem();
}

} // namespace

// The tasks of the last update by their item, for the loader's workers: a
// worker takes the task of the item it was handed and runs it. Shared with
// the workers; guarded by its mutex.
struct ViewerContentsUpdater::Board {
    std::mutex mutex;
    std::unordered_map<const KavioFile*, TLoadFilePreviewRef> tasks;

    void Replace(const std::vector<TLoadFilePreviewRef>& list) {
        std::unordered_map<const KavioFile*, TLoadFilePreviewRef> next;
        for (const TLoadFilePreviewRef& task : list) next[task->ParamKF().get()] = task;
        std::lock_guard lock(mutex);
        tasks.swap(next);
    }
    TLoadFilePreviewRef Take(const KavioFile* file) {
        std::lock_guard lock(mutex);
        const auto it = tasks.find(file);
        if (it == tasks.end()) return nullptr;
        TLoadFilePreviewRef task = std::move(it->second);
        tasks.erase(it);
        return task;
    }
};

ViewerContentsUpdater::ViewerContentsUpdater(std::shared_ptr<ViewerInterface> vif, std::unique_ptr<TickTimer> timer)
    : timer_(timer ? std::move(timer) : TickTimer::NewQtTimer()), vif_(std::move(vif)),
      board_(std::make_shared<Board>()), workers_(KavioFolderMng::PreviewWorkerCount()) {
    std::weak_ptr<Board> board = board_;
    loader_ = PreviewService::Shared().NewClient(
        nullptr,
        [board](const KavioFileRef& file, int) -> Picture {
            const std::shared_ptr<Board> tasks = board.lock();
            const TLoadFilePreviewRef task = tasks ? tasks->Take(file.get()) : nullptr;
            if (task) task->Run();
            return nullptr; // the task hands its result over itself
        },
        workers_);
    timer_->OnTimeout = [this] { Tick(); };
    if (vif_) {
        if (const KavioFolderRef folder = vif_->Folder()) lastTotalSeconds_ = folder->GetLastLoadTime();
    }
    Restart(kFirstTickMs);
}

ViewerContentsUpdater::~ViewerContentsUpdater() { Close(); }

void ViewerContentsUpdater::Restart(int ms) {
    timer_->Stop();
    if (!closed_) timer_->Start(ms);
}

void ViewerContentsUpdater::SetPeriod(int ms) { timer_->SetInterval(ms); }

bool ViewerContentsUpdater::IsLoading() const { return loader_ && loader_->IsBusy(); }

void ViewerContentsUpdater::Tick() {
    try {
        if (!vif_ || vif_->IsClosed()) {
            Close();
            return;
        }
        // While the program quits its windows only wait to close: looking
        // at their folders would wait for their disks (one may not answer)
        // for nothing. A quit cancelled finds the ticks going on.
        if (AppQuitting::IsQuitting()) {
            Restart(kWatchMs);
            return;
        }
        if (IsChanged() || ForceUpdateNext) {
            LogMng::AddToLog(kViewerContentsUpdaterSender, QStringLiteral("StartUpdate"));
            Update();
            vif_->Redraw(true);
            ForceUpdateNext = false;
            Restart(kAfterUpdateMs);
            return;
        }
        if (isRunning_) {
            vif_->Redraw(true);
            if (!IsLoading()) {
                isRunning_ = false;
                LogMng::AddToLog(kViewerContentsUpdaterSender, QStringLiteral("EndUpdate"));
            }
        }
        Restart(kWatchMs);
    } catch (...) {
        Restart(kWatchMs); // keeps ticking; the error goes on
        throw;
    }
}

int64_t ViewerContentsUpdater::CurrentIconSize() const {
    const ViewerStatusRef status = vif_->Status()->GetStatus();
    return status ? status->IconSize : 0;
}

void ViewerContentsUpdater::LookAtFolder(const KavioFolderRef& folder) {
    if (looking_ || !folder) return;
    looking_ = true;
    std::weak_ptr<int> alive = alive_;
    StartDetachedBackgroundThread("kavio-look", [this, alive, folder]() mutable {
        // What KavioFolder::Update would ask, asked here.
        const FolderItem now = folder->TrueFolderItem();
        const bool exists = folder->Exists();
        const FileStat facts = exists && !now.IsNull() ? now.Stat(StatLinks::Follow) : FileStat();
        const FolderItem nearest = exists ? FolderItem() : NearestFolderLeft(*folder);
        // The folder goes back with the answer, to be let go on the main
        // thread.
        MainThreadCallbackExecutor::Post([this, alive, folder = std::move(folder), now, exists, facts, nearest] {
            if (alive.expired()) return;
            looking_ = false;
            // A quit under way finds the windows only waiting to close.
            if (closed_ || AppQuitting::IsQuitting() || !vif_ || vif_->IsClosed() || vif_->Folder() != folder) return;
            if (!exists) {
                // Seen gone first: the window's history does not keep it.
                folder->UpdateFromLook(now, FileStat());
                vif_->Open(KavioFolderMng::NewKavioFolderForWindow(
                    nearest.IsNull() ? FolderViewerMng::ViewerMng_HomeFolder() : nearest));
                return;
            }
            folder->UpdateFromLook(now, facts); // a change reloads it in the background
        });
    });
}

bool ViewerContentsUpdater::IsChanged() {
    if (!vif_) return false;
    const KavioFolderRef folder = vif_->Folder();
    if (!folder) return false;
    LookAtFolder(folder);
    const auto seen = [&] {
        // Paths compare exactly: two names that differ in case are two folders.
        if (PathOf(*folder) != lastFolderPath_) return true;
        if (lastSize_ != CurrentIconSize()) return true;
        if (!lastRange_.Equals(vif_->GetRange())) {
            LogMng::AddToLog(kVCU, QStringLiteral("スクロール検出"));
            return true;
        }
        return lastTotalSeconds_ != folder->GetLastLoadTime();
    };
    const bool changed = seen();
    lastTotalSeconds_ = folder->GetLastLoadTime(); // a reload counts once
    return changed;
}

void ViewerContentsUpdater::Update() {
    const MivoRange range = vif_->GetRange();
    double scale = 1.0;
    if (const QWidget* window = vif_->ViewerWindow()) scale = window->devicePixelRatioF();
    LogMng::AddToLog(kVCU, QStringLiteral("StartUpdate"));
    isRunning_ = true;
    const KavioFolderRef folder = vif_->Folder();
    lastFolderPath_ = folder ? PathOf(*folder) : QString();
    lastRange_ = range.Clone();
    lastSize_ = CurrentIconSize();
    Post(VisibleItems(range), range, scale);
    // A folder not listed before lists now: that load is the one shown, not
    // a reload for the next tick to find.
    if (folder) lastTotalSeconds_ = folder->GetLastLoadTime();
}

std::vector<ViewerContentsUpdater::Item> ViewerContentsUpdater::VisibleItems(const MivoRange& range) const {
    const KavioFolderRef folder = vif_->Folder();
    if (!folder) return {};
    const bool skip = FolderViewerMng::ShouldSkipViewNonImgThumb();
    std::vector<Item> files, folders;
    for (int64_t i = range.StartPos; i <= range.EndPos; ++i) {
        // As the listing saw them: the previews' workers ask the disk.
        const KavioFileRef item = folder->GetContentsAtNum(ViewerContentsUpdaterKey(i));
        if (!item || !item->LastKnownExists()) continue;
        const FolderItem file = item->LastKnownTrueItem();
        if (skip && !BasicFileInfo::FInfo_IsImageFile(file)) continue; // folders too
        (item->LastKnownPermissions().folder ? folders : files).push_back(Item{ViewerContentsUpdaterKey(i), item});
    }
    files.insert(files.end(), folders.begin(), folders.end());
    return files;
}

void ViewerContentsUpdater::Post(const std::vector<Item>& items, const MivoRange& range, double scale) {
    const std::weak_ptr<ViewerInterface> vif = vif_;
    lastTasks_.clear();
    lastTasks_.reserve(items.size());
    for (size_t n = 0; n < items.size(); ++n) {
        if (const KavioFileViewRef cell = items[n].file->FileView()) cell->SetImgSize(int(lastSize_));
        lastTasks_.push_back(std::make_shared<TLoadFilePreview>(items[n].file, vif, n + 1 == items.size(), scale));
    }
    LogMng::AddToLog(kVCU, QStringLiteral("AddTasks : ") + QString::number(lastTasks_.size()));
    // Withdraws what waits for items out of view; what runs finishes.
    loader_->SetVisibleRange(ViewerContentsUpdaterKey(range.StartPos), ViewerContentsUpdaterKey(range.EndPos));
    board_->Replace(lastTasks_);
    const int edge = std::max(1, int(std::trunc(double(lastSize_) * scale)));
    for (const Item& item : items) loader_->Request(item.key, item.file, edge);
}

void ViewerContentsUpdater::Close() {
    timer_->Stop();
    closed_ = true;
    if (loader_) loader_->Close();
    loader_.reset();
    board_->Replace({});
    lastTasks_.clear();
    vif_.reset();
}

} // namespace kavio
