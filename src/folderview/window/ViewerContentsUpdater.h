// ViewerContentsUpdater: the preview loader of one folder window. A
// single-shot timer that re-arms itself watches the window's controller; on
// each tick it looks whether what the window shows changed (another folder,
// another icon size, another visible range, a reload of the folder) and then
// starts an update: one TLoadFilePreview per visible item, files first, then
// folders, each in item order, the last one asking for a redraw of the whole
// window. While an update runs every tick redraws the window fully; a tick
// that finds the loader idle ends it. Ticks look at the shown folder on disk
// on a thread of their own, one look at a time (the folder's disk may not
// answer: the window never waits for it); the answer, on the main thread,
// updates the folder (a change reloads it in the background, which a later
// tick sees), and a folder gone from disk sends the window to the nearest
// folder above it that is still there (the home folder when none is).
//
// Ticks: the first 5 ms after construction; 250 ms after an update, 700 ms
// after any other tick; the window restarts the timer at 1 ms on every status
// change (Restart) and its full redraw sets a 1 ms period (SetPeriod).
//
// Loader: the tasks run on the one preview service (PreviewService::Shared,
// its pool of KavioFolderMng::PreviewWorkerCount workers) through this
// loader's own client, at most WorkerCount() at once, in the order posted.
// An update withdraws what waits for items no longer visible (a page
// scrolled past); what already runs finishes. Close, and the destructor,
// withdraw everything.
//
// Developer log: "ViewerContentsUpdater" "StartUpdate" / "EndUpdate", and
// under "VCU": "StartUpdate", "スクロール検出", "AddTasks : <n>".
//
// Threads: main thread only (the timer, the ticks, Update, Close); the tasks
// run on the preview workers (see TLoadFilePreview). A tick's error re-arms
// the timer (700 ms) and then reaches the caller; from the QTimer it goes to
// the program's error report (ErrMng::RunGuarded).
#pragma once

#include "core/geometry/MivoRange.h"
#include "folderview/window/TLoadFilePreview.h"
#include "folderview/window/TickTimer.h"

#include <QtCore/QString>
#include <memory>
#include <vector>

namespace kavio {

class PreviewClient;
class ViewerInterface;

class ViewerContentsUpdater {
public:
    static constexpr int kFirstTickMs = 5;
    static constexpr int kAfterUpdateMs = 250;
    static constexpr int kWatchMs = 700;
    static constexpr int kStatusChangedMs = 1;

    // Watches the controller (held until Close); arms the first tick on the
    // timer (nullptr: a QTimer).
    explicit ViewerContentsUpdater(std::shared_ptr<ViewerInterface> vif, std::unique_ptr<TickTimer> timer = nullptr);
    ~ViewerContentsUpdater();
    ViewerContentsUpdater(const ViewerContentsUpdater&) = delete;
    ViewerContentsUpdater& operator=(const ViewerContentsUpdater&) = delete;

    // One tick of the timer (see above).
    void Tick();
    // Runs one update now: posts the tasks of the visible items.
    void Update();

    // Timer off, then single-shot after `ms` (nothing once closed).
    void Restart(int ms);
    // The period only: an armed timer starts over with it, an idle one stays
    // idle.
    void SetPeriod(int ms);
    bool IsArmed() const { return timer_->IsActive(); }
    int Period() const { return timer_->Interval(); }

    // Makes the next tick update even when nothing changed.
    bool ForceUpdateNext = false;

    bool IsRunning() const { return isRunning_; }
    bool IsClosed() const { return closed_; }
    // True while a look at the shown folder is on its way back.
    bool IsLooking() const { return looking_; }
    // True while a task waits, runs or is on its way back.
    bool IsLoading() const;
    // How many tasks run at once: LoadPreviewWithGCDMaxThread when it lies in
    // 1 to 16, else 4 (read when the updater is made).
    int WorkerCount() const { return workers_; }
    // What the last update saw and posted (for the window and tests).
    const QString& LastFolderPath() const { return lastFolderPath_; }
    const MivoRange& LastRange() const { return lastRange_; }
    int64_t LastSize() const { return lastSize_; }
    const std::vector<TLoadFilePreviewRef>& LastTasks() const { return lastTasks_; }

private:
    struct Board;
    struct Item {
        int key; // the item's number in the folder
        KavioFileRef file;
    };
    bool IsChanged();
    // Starts a look at the folder on a thread of its own, unless one is on
    // its way; its answer comes back through the main thread's queue.
    void LookAtFolder(const KavioFolderRef& folder);
    // Timer off, tasks withdrawn, loader and controller released.
    void Close();
    int64_t CurrentIconSize() const;
    // The visible items that get a task: files first, then folders.
    std::vector<Item> VisibleItems(const MivoRange& range) const;
    // Makes their tasks and hands them to the loader in that order.
    void Post(const std::vector<Item>& items, const MivoRange& range, double scale);

    std::unique_ptr<TickTimer> timer_;
    std::shared_ptr<ViewerInterface> vif_;
    std::unique_ptr<PreviewClient> loader_;
    std::shared_ptr<Board> board_;
    const int workers_;
    QString lastFolderPath_;
    MivoRange lastRange_{0, -1};
    int64_t lastSize_ = 0;
    double lastTotalSeconds_ = 0;
    bool isRunning_ = false;
    bool closed_ = false;
    bool looking_ = false;
    // Lives as long as the updater: a look's answer that comes later finds
    // it gone and is dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<TLoadFilePreviewRef> lastTasks_;
};

} // namespace kavio
