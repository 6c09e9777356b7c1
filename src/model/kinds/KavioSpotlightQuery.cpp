/*
 * Searches folder trees on a background thread and reports matching folders and image files to the
 * main thread in batches. Run starts the worker, which collects matches in Walk::pending under the
 * mutex and posts Drain; Drain takes them over and calls OnChange, then OnComplete once the walk
 * is done. The keyword and roots are copied when Run starts, so later changes count from the next
 * Run. A walk is cancelled and joined before another starts or the query goes away.
 */
#include "model/kinds/KavioSpotlightQuery.h"

#include "core/errors/LogMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QElapsedTimer>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kavio::KavioSpotlightFolderMng {

namespace {
const QString kKavioSpotlightQuerySender = QStringLiteral("KavioSpotlightQuery");
constexpr int kBatchSize = 64;
constexpr int kBatchMs = 50;
} // namespace

// The walk's state, shared by the query and its worker thread.
struct KavioSpotlightQuery::Walk {
    std::mutex mutex; // guards pending and done
    QList<FolderItem> pending;
    bool done = false;
    std::atomic<bool> cancel{false};
    // Has to be joined before the walk is destroyed, because destroying a joinable std::thread
    // terminates the program. Run, Stop and the destructor each do so.
    std::thread thread;
};

KavioSpotlightQuery::KavioSpotlightQuery() = default;

KavioSpotlightQuery::~KavioSpotlightQuery() {
    if (walk_) {
        walk_->cancel.store(true);
        if (walk_->thread.joinable()) walk_->thread.join();
    }
}

void KavioSpotlightQuery::SetKeyword(const QString& keyword) { keyword_ = keyword; }

QString KavioSpotlightQuery::Query() const {
    // For the log only: the keyword is never parsed out of this text.
    return QStringLiteral("(kMDItemContentTypeTree=='*image*'||kMDItemContentType=='*folder*')&&"
                          "kMDItemDisplayName=='*") +
           keyword_ + QStringLiteral("*'c");
}

bool KavioSpotlightQuery::Matches(const FolderItem& item, const QString& keyword) {
    // The name is tested first because it needs no disk access; Stat and the image test follow
    // only for names that fit. With the keyword "cat", a folder "Cats" matches by name alone,
    // while a regular file must also be an image.
    if (keyword.isEmpty() || !item.Name().contains(keyword, Qt::CaseInsensitive)) return false;
    const FileStat st = item.Stat();
    if (!st.exists || st.isAlias) return false;
    return st.isFolder || (st.isRegular && BasicFileInfo::FInfo_IsImageFile(item));
}

bool KavioSpotlightQuery::IsRunning() const {
    if (!walk_) return false;
    std::lock_guard lock(walk_->mutex);
    // The worker sets done before the main thread has drained its last batch, so this can be false
    // while results and the completion report are still to come.
    return !walk_->done && !walk_->cancel.load();
}

void KavioSpotlightQuery::Run() {
    if (walk_) {
        walk_->cancel.store(true);
        if (walk_->thread.joinable()) walk_->thread.join();
    }
    // A Drain posted by the previous walk may still arrive after this. It works on whatever walk_
    // holds by then, so it merely empties the new walk's pending early.
    completedReported_ = false;
    auto walk = std::make_shared<Walk>();
    walk_ = walk;
    QList<FolderItem> roots = roots_;
    if (roots.isEmpty()) roots.append(FolderItem(SpFolders::HomeFolder()));
    const QString keyword = keyword_;
    // Held weakly so that the worker never owns the query: otherwise the destructor could run on
    // the worker and join its own thread. The query must itself be owned by a shared_ptr, or this
    // pointer is empty and Drain is never reached.
    std::weak_ptr<KavioSpotlightQuery> self = weak_from_this();
    const auto wake = [self] {
        MainThreadCallbackExecutor::Post([self] {
            if (auto q = self.lock()) q->Drain();
        });
    };
    walk->thread = StartBackgroundThread("kavio-search", [walk, roots, keyword, wake] {
        Walk& w = *walk;
        int found = 0;
        QList<FolderItem> batch;
        QElapsedTimer sinceWake;
        sinceWake.start();
        const auto flush = [&](bool last) {
            std::lock_guard lock(w.mutex);
            w.pending.append(batch);
            batch.clear();
            if (last) w.done = true;
        };
        // Reversed because the stack is taken from the back. Roots A and B are pushed as B, A; A's
        // subfolders A1 and A2 then go on as A2, A1, giving the order A, A1, A2, B. The order
        // decides which results are kept when kMaxResults is reached.
        std::vector<FolderItem> stack(roots.rbegin(), roots.rend());
        while (!stack.empty() && found < kMaxResults && !w.cancel.load()) {
            const FolderItem folder = stack.back();
            stack.pop_back();
            const QList<FolderItem> children = folder.Children(); // links are not followed
            std::vector<FolderItem> subfolders;
            for (const FolderItem& child : children) {
                if (w.cancel.load() || found >= kMaxResults) break;
                if (!child.IsVisible()) continue;
                const FileStat st = child.Stat();
                if (st.isAlias) continue;
                if (Matches(child, keyword)) {
                    batch.append(child);
                    ++found;
                }
                // Searched whether or not its own name matched; hidden folders and links were
                // skipped above, with all they hold.
                if (st.isFolder) subfolders.push_back(child);
                // Sends at 64 matches, or earlier once 50 ms have passed since the last wake. Ten
                // matches found within 5 ms wait until a child is looked at after the 50 ms, or
                // until the final flush.
                if (batch.size() >= kBatchSize || (!batch.isEmpty() && sinceWake.elapsed() >= kBatchMs)) {
                    flush(false);
                    wake();
                    sinceWake.restart();
                }
            }
            stack.insert(stack.end(), subfolders.rbegin(), subfolders.rend());
        }
        flush(true);
        // Posted even when nothing was found, since Drain is also what reports the completion.
        if (!w.cancel.load()) wake();
    });
}

// Returns only once the worker has ended, which may mean waiting for a file system call in
// progress. Drain reports nothing more from this walk afterwards, neither results left in pending
// nor the completion. Calling it again is harmless.
void KavioSpotlightQuery::Stop() {
    LogMng::AddToLog(kKavioSpotlightQuerySender, QStringLiteral("Stop:") + Query());
    if (!walk_) return;
    walk_->cancel.store(true);
    if (walk_->thread.joinable()) walk_->thread.join();
}

void KavioSpotlightQuery::Resume() {
    paused_ = false;
    // One Drain makes up for any number of missed ones, as it takes all of pending. It is posted,
    // not called, so it does not run nested inside Event_Changed.
    if (missedWake_) {
        missedWake_ = false;
        PostDrain();
    }
}

void KavioSpotlightQuery::PostDrain() {
    std::weak_ptr<KavioSpotlightQuery> self = weak_from_this();
    MainThreadCallbackExecutor::Post([self] {
        if (auto q = self.lock()) q->Drain();
    });
}

void KavioSpotlightQuery::Drain() {
    if (!walk_ || walk_->cancel.load()) return;
    // A Drain that the main thread runs while OnChange is still at work leaves the results in
    // pending, so lastAdd_ is not replaced under its reader.
    if (paused_) {
        missedWake_ = true;
        return;
    }
    const std::shared_ptr<Walk> walk = walk_;
    QList<FolderItem> added;
    bool done = false;
    {
        // The lock must be released before the callbacks: OnChange may call Stop, which joins a
        // worker that needs this mutex for its last flush.
        std::lock_guard lock(walk->mutex);
        added.swap(walk->pending);
        done = walk->done;
    }
    // Nothing is appended once the walk is done, so `done` read with the
    // swap means every result has now been reported.
    if (!added.isEmpty()) Event_Changed(added, {}, {});
    // OnChange may have stopped this walk or started another, hence the checks on walk.
    // completedReported_ covers several Drains seeing done: a batch's Drain running late may
    // already take everything, and the final one then finds done set again.
    if (done && !completedReported_ && walk_ == walk && !walk->cancel.load()) {
        completedReported_ = true;
        Event_Completed();
    }
}

void KavioSpotlightQuery::Event_Changed(const QList<FolderItem>& added, const QList<FolderItem>& changed,
                                        const QList<FolderItem>& removed) {
    LogMng::AddToLog(kKavioSpotlightQuerySender, QStringLiteral("Changed:") + Query());
    LogMng::AddToLog(kKavioSpotlightQuerySender, QStringLiteral("Add:") + QString::number(added.size()) + QStringLiteral(" ,Removed:") +
                                  QString::number(removed.size()));
    // A change holding only `changed` items is logged but not passed on.
    if (added.isEmpty() && removed.isEmpty()) return;
    Pause();
    lastAdd_ = added;
    lastChange_ = changed;
    lastRemove_ = removed;
    if (OnChange) {
        LogMng::AddToLog(kKavioSpotlightQuerySender, QStringLiteral("Call OnChanged"));
        OnChange();
    }
    Resume();
}

void KavioSpotlightQuery::Event_Completed() {
    LogMng::AddToLog(kKavioSpotlightQuerySender, QStringLiteral("Complete:") + Query());
    if (OnComplete) OnComplete();
}

} // namespace kavio::KavioSpotlightFolderMng
