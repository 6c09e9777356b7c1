// The picture windows follow the files this program moves: a tab whose file
// (or a folder holding it) was renamed or moved shows and saves the file at
// its new place. A label or comment this program gives the file is no
// change by another program to a tab's save.
#include "core/errors/ErrMng.h"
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

// True when the tab's file moved and the tab now holds it at its new place.
bool FollowIn(PictureViewerStatus& tab, const std::vector<Move>& moves) {
    if (!tab.File) return false;
    const FolderItem known = tab.File->LastKnownItem();
    bool changedInPlace = false;
    const FolderItem now = AfterMoves(known, moves, &changedInPlace);
    if (now == known) {
        // A label or comment given to the file: a new change time, and no
        // change by another program.
        if (changedInPlace)
            if (const EditablePictureRef img = tab.Img()) img->NoteFileMoved();
        return false;
    }
    if (!now.Exists()) return false;
    try {
        tab.File = KavioFile::New(now);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("PictureViewerMng"),
                         QStringLiteral("FollowItemMoves: ") + ErrMng::MessageOf(e));
        return false;
    }
    // The move gave the file a new change time: no change by another program.
    if (const EditablePictureRef img = tab.Img()) img->NoteFileMoved();
    return true;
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
        bool followed = false;
        for (const ItemStatusStackRef& stack : viewer->Status()->StatusTable()->GetStackArr()) {
            if (!stack) continue;
            for (const ItemStatusRef& status : stack->GetStatusArr()) {
                if (const auto tab = std::dynamic_pointer_cast<PictureViewerStatus>(status))
                    followed = FollowIn(*tab, moves) || followed;
            }
        }
        if (followed) viewer->Redraw();
    }
}

} // namespace kavio::PictureViewerMng
