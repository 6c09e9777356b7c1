// The picture windows follow the files this program moves: a tab whose file
// (or a folder holding it) was renamed or moved shows and saves the file at
// its new place. A label or comment this program gives the file is no
// change by another program to a tab's save.
#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "runtime/files/ItemMoves.h"
#include "viewers/PictureViewerMng.h"

#include <mutex>
#include <utility>
#include <vector>

namespace kavio::PictureViewerMng {

namespace {

struct Move {
    FolderItem from;
    FolderItem to;
};

// The moves told and not applied yet, and whether the main thread was asked
// to apply them.
struct PendingMoves {
    std::mutex mutex;
    std::vector<Move> moves;
    bool posted = false;
};

PendingMoves& Pending() {
    static PendingMoves pending;
    return pending;
}

// Where the item is after the moves, in their order; the item itself when
// none moved it. A move into a trash is not followed, nor anything after
// it: the file is not where the user's work belongs, and a save asks where.
// `changedInPlace` tells whether this program changed the item's attributes
// where it was (a "move" onto itself) since.
FolderItem AfterMoves(const FolderItem& item, const std::vector<Move>& moves, bool* changedInPlace) {
    FolderItem now = item;
    for (const Move& move : moves) {
        if (move.from == move.to) {
            if (move.from == now) *changedInPlace = true;
            continue;
        }
        const FolderItem moved = ItemMoves::Followed(now, move.from, move.to);
        if (moved.IsNull()) continue;
        if (KavioTrashPlaces::IsTrashFolder(move.to.Parent())) break;
        now = moved;
    }
    return now;
}

// Where the tab's file is after the moves, on the main thread, asking the
// file system nothing; nil when it did not move. A label or comment given to
// the file where it is is noted at once.
FolderItem MovedTo(PictureViewerStatus& tab, const std::vector<Move>& moves) {
    if (!tab.File) return FolderItem();
    const FolderItem known = tab.File->LastKnownItem();
    bool changedInPlace = false;
    const FolderItem now = AfterMoves(known, moves, &changedInPlace);
    if (now == known) {
        // A label or comment given to the file: a new change time, and no
        // change by another program.
        if (changedInPlace)
            if (const EditablePictureRef img = tab.Img()) img->NoteFileMoved();
        return FolderItem();
    }
    return now;
}

// The tab holds its file at its new place once a worker has seen it there (a
// disk that does not answer must not hold the windows); the tab's window is
// drawn again. An answer for a tab closed or given another file meanwhile is
// dropped.
void FollowIn(const std::shared_ptr<PictureViewerStatus>& tab, const FolderItem& now) {
    const std::weak_ptr<PictureViewerStatus> weak = tab;
    const KavioFileRef before = tab->File;
    StartDetachedThread([weak, before, now] {
        const FileStat facts = now.Stat(StatLinks::Follow);
        MainThreadCallbackExecutor::Post([weak, before, now, facts] {
            const std::shared_ptr<PictureViewerStatus> tab = weak.lock();
            if (!tab || tab->File != before || !facts.exists) return;
            try {
                tab->File = KavioFile::New(now, facts);
            } catch (const std::exception& e) {
                ErrMng::LogError(QStringLiteral("PictureViewerMng"),
                                 QStringLiteral("FollowItemMoves: ") + ErrMng::MessageOf(e));
                return;
            }
            // The move gave the file a new change time: no change by another
            // program.
            if (const EditablePictureRef img = tab->Img()) img->NoteFileMoved();
            if (const PictureViewerRef viewer = GetViewerFromStatus(tab)) viewer->Redraw();
        });
    });
}

} // namespace

void FollowItemMoves() {
    static std::once_flag once;
    std::call_once(once, [] {
        ItemMoves::Listen([](const FolderItem& from, const FolderItem& to) {
            PendingMoves& pending = Pending();
            bool post;
            {
                std::lock_guard lock(pending.mutex);
                pending.moves.push_back({from, to});
                post = !std::exchange(pending.posted, true);
            }
            if (post) MainThreadCallbackExecutor::Post([] { FollowItemMovesNow(); });
        });
    });
}

void FollowItemMovesNow() {
    std::vector<Move> moves;
    {
        PendingMoves& pending = Pending();
        std::lock_guard lock(pending.mutex);
        moves.swap(pending.moves);
        pending.posted = false;
    }
    if (moves.empty()) return;
    RegistryLock lock;
    for (int64_t i = 0; i < CountViewer(); ++i) {
        const PictureViewerRef viewer = GetViewerAtIndex(i);
        if (!viewer) continue;
        for (const ItemStatusStackRef& stack : viewer->Status()->StatusTable()->GetStackArr()) {
            if (!stack) continue;
            for (const ItemStatusRef& status : stack->GetStatusArr()) {
                const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(status);
                if (!tab) continue;
                if (const FolderItem now = MovedTo(*tab, moves); !now.IsNull()) FollowIn(tab, now);
            }
        }
    }
}

} // namespace kavio::PictureViewerMng
