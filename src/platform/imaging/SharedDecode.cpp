/*
 * Keeps one board for the whole process with the announced reads, the published copies and the
 * thumbnails' own decodes, guarded by one mutex. Announce adds an entry and raises the flag of own
 * decodes of the same file; Publish or End marks the entry ended and wakes the threads waiting in
 * Take. Entries leave the board only through Prune, which runs inside those four calls, so an
 * expired copy is held until the next of them.
 */
#include "platform/imaging/SharedDecode.h"

#include "runtime/files/FileIdentity.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kavio::imaging {

using DecodeClock = std::chrono::steady_clock;

// Changed only under the board's mutex. `picture` and `publishedAt` count only while `published`
// is set; `ended` without `published` marks an entry that Prune removes.
struct SharedDecode::Entry {
    FileIdentity identity;
    bool ended = false;
    bool published = false;
    SharedPicture picture;
    DecodeClock::time_point publishedAt;
};

struct SharedDecode::OwnDecode::State {
    FileIdentity identity;
    // Atomic because the decode polls it without taking the board's mutex.
    std::atomic<bool> giveWay{false};
};

namespace {

// The reads announced and the copies kept, oldest first, and the
// thumbnails' own decodes under way.
struct Board {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<SharedDecode::Entry>> entries;
    std::vector<std::shared_ptr<SharedDecode::OwnDecode::State>> own;
    int announced = 0;

    // Drops what is ended without a copy, and copies kept too long or too
    // many. Under the mutex.
    void Prune(DecodeClock::time_point now) {
        // A read still under way is kept, however old it is.
        std::erase_if(entries, [&](const auto& e) {
            return e->ended && (!e->published || now - e->publishedAt > std::chrono::seconds(SharedDecode::kKeptSeconds));
        });
        int kept = 0;
        // Counts from the newest announcement back. With copies A, B, C, D announced in that order
        // and a limit of 3, D, C and B are counted 1 to 3; A is the fourth, loses its mark and
        // goes in the erase below.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)->published && ++kept > SharedDecode::kKeptCopies) (*it)->published = false;
        }
        std::erase_if(entries, [](const auto& e) { return e->ended && !e->published; });
    }
};

Board& TheBoard() {
    static auto* board = new Board; // never destroyed: reads may end during exit
    return *board;
}

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

std::shared_ptr<SharedDecode> SharedDecode::Announce(const FolderItem& file) {
    if (file.IsNull()) return nullptr;
    const FileStat facts = file.Stat(StatLinks::Follow);
    if (!facts.isRegular) return nullptr;
    auto entry = std::make_shared<Entry>();
    entry->identity = FileIdentity::FromStat(facts);
    Board& board = TheBoard();
    {
        // The entry is added and the flags are raised under one lock, so a thumbnail that sees its
        // flag and calls Take finds this read on the board, unless it has ended by then.
        std::lock_guard lock(board.mutex);
        board.Prune(DecodeClock::now());
        board.entries.push_back(entry);
        ++board.announced;
        // A thumbnail decoding the file for itself stops and waits for this.
        for (const auto& own : board.own)
            if (own->identity.SameAs(entry->identity)) own->giveWay.store(true, std::memory_order_relaxed);
    }
    return std::shared_ptr<SharedDecode>(new SharedDecode(std::move(entry)));
}

int SharedDecode::AnnouncedSoFar() {
    Board& board = TheBoard();
    std::lock_guard lock(board.mutex);
    return board.announced;
}

// After Publish this does nothing, since the entry is already ended.
SharedDecode::~SharedDecode() { End(); }

void SharedDecode::Publish(SharedPicture picture) {
    Board& board = TheBoard();
    {
        std::lock_guard lock(board.mutex);
        if (entry_->ended) return;
        entry_->ended = true;
        // A null image ends the read without a copy, just as End does.
        if (!picture.image.isNull()) {
            entry_->published = true;
            entry_->picture = std::move(picture);
            entry_->publishedAt = DecodeClock::now();
        }
        board.Prune(DecodeClock::now());
    }
    board.changed.notify_all();
}

void SharedDecode::End() {
    Board& board = TheBoard();
    {
        std::lock_guard lock(board.mutex);
        if (entry_->ended) return;
        entry_->ended = true;
        board.Prune(DecodeClock::now());
    }
    board.changed.notify_all();
}

std::optional<SharedPicture> SharedDecode::Take(const FolderItem& file, int timeoutMs, const std::atomic<bool>* stop) {
    if (file.IsNull()) return std::nullopt;
    const FileIdentity now = FileIdentity::Of(file);
    if (!now.exists) return std::nullopt;
    // With no time to wait the loop still runs once: a copy already published is returned, and a
    // read under way gives an empty answer.
    if (OnMainThread()) timeoutMs = 0;
    const auto until = DecodeClock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    Board& board = TheBoard();
    std::unique_lock lock(board.mutex);
    for (;;) {
        board.Prune(DecodeClock::now());
        // The latest read of this file as it is now.
        std::shared_ptr<Entry> found;
        // Entries stand oldest first and the last match wins, so a newer read under way hides an
        // older copy of the same file.
        for (const auto& e : board.entries)
            if (e->identity.SameAs(now)) found = e;
        // Prune has just removed reads that ended without a copy, so a waiter whose read failed
        // leaves here.
        if (!found) return std::nullopt;
        if (found->published) return found->picture;
        if (found->ended) return std::nullopt;
        if (DecodeClock::now() >= until || (stop && stop->load(std::memory_order_relaxed))) return std::nullopt;
        // Short waits: a stop is seen soon.
        board.changed.wait_until(lock, std::min(until, DecodeClock::now() + std::chrono::milliseconds(50)));
    }
}

SharedDecode::OwnDecode::OwnDecode(const FolderItem& file) : state_(std::make_shared<State>()) {
    // For a null or missing file the state stays off the board: its flag is still valid to poll
    // but is never set.
    if (file.IsNull()) return;
    state_->identity = FileIdentity::Of(file);
    if (!state_->identity.exists) return;
    Board& board = TheBoard();
    std::lock_guard lock(board.mutex);
    board.own.push_back(state_);
}

SharedDecode::OwnDecode::~OwnDecode() {
    Board& board = TheBoard();
    std::lock_guard lock(board.mutex);
    std::erase(board.own, state_);
}

// The pointer is good only while this object lives, so the decode must end before it.
const std::atomic<bool>* SharedDecode::OwnDecode::GiveWay() const { return &state_->giveWay; }

bool SharedDecode::OwnDecode::GaveWay() const { return state_->giveWay.load(std::memory_order_relaxed); }

} // namespace kavio::imaging
