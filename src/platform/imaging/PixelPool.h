// PixelPool: the one pool of threads that pixel work runs on (picture edits,
// the Core Image stand-in's renderer, scripts' picture access): one thread per
// core this process may use (UsableCores), shared by every caller in the process.
//
// Tiles run at their caller's level. A caller at the main thread's level is
// work the user waits for (an edit, a preview being dragged, a save, the
// picture being read): its tiles go to threads at that level. A caller below
// it (thumbnails, prefetch) has its tiles run below it too, so that they
// never take the cores from work that is waited for. The pool holds one set
// of threads per level; the waited-for set is made by the first call at the
// main thread's level.
//
// Work is handed over as a number of lines (rows of a picture, or columns for
// a column pass) and a function that does the lines [from, to). The pool cuts
// the lines into tiles of consecutive lines and runs the tiles on its threads,
// the calling thread among them, and returns when every tile is done. Small
// jobs (fewer pixels than Limits::parallelFrom) run as one tile on the calling
// thread, as does any job given from inside a tile (no nesting, no deadlock).
//
// Contract for identical results: a tile may write only the pixels of its own
// lines and may read anything that no tile writes, so that the outcome does
// not depend on how the lines were cut or in which order the tiles ran. Then
// a run on many threads gives, byte for byte, what a run on one thread gives.
// A work function that counts its lines for progress must count them with an
// atomic: tiles of one job run at the same time.
//
// Threads: ForEachTile may be called from any thread, by several callers at
// once (their tiles share the pool's threads). It blocks its caller until the
// job is done. An exception thrown by a tile stops the tiles of that job that
// have not started; the first one is thrown again to the caller once the
// running tiles are done. Cancelling is the work function's own business: it
// tests its flag once per line and returns early.
#pragma once

#include <cstdint>
#include <functional>

namespace kavio::imaging {

class PixelPool {
public:
    // How the lines of a job are shared out.
    struct Limits {
        // The most threads one job uses (the caller included); 0 = one per usable core.
        int maxThreads = 0;
        // Jobs of fewer pixels run as one tile on the calling thread.
        int64_t parallelFrom = int64_t(1) << 18;
        // Lines per tile; 0 chooses: about four tiles per thread, at least
        // kMinTilePixels pixels each.
        int linesPerTile = 0;
    };
    static constexpr int64_t kMinTilePixels = int64_t(1) << 14;

    using Work = std::function<void(int from, int to)>;

    // The shared pool: one thread per usable core, made on first use, joined at exit.
    static PixelPool& Shared();
    // A pool of its own with `threads` threads (tests, benchmarks).
    explicit PixelPool(int threads);
    ~PixelPool();
    PixelPool(const PixelPool&) = delete;
    PixelPool& operator=(const PixelPool&) = delete;

    // The threads of each level.
    int ThreadCount() const;

    // Does work(from, to) over tiles covering the lines 0..lines, each line
    // being pixelsPerLine pixels, and returns when all are done. The limits
    // are the calling thread's (see ScopedLimits).
    void ForEachTile(int lines, int64_t pixelsPerLine, const Work& work);

    // The calling thread's limits, and a scope that changes them for the
    // thread (a test runs an edit on one thread, then on many with tiny
    // tiles, and compares).
    static Limits CurrentLimits();
    class ScopedLimits {
    public:
        explicit ScopedLimits(const Limits& limits);
        ~ScopedLimits();
        ScopedLimits(const ScopedLimits&) = delete;
        ScopedLimits& operator=(const ScopedLimits&) = delete;

    private:
        Limits old_;
    };

private:
    struct Impl;
    Impl* impl_;
};

// ForEachTile on the shared pool.
inline void ForEachTile(int lines, int64_t pixelsPerLine, const PixelPool::Work& work) {
    PixelPool::Shared().ForEachTile(lines, pixelsPerLine, work);
}

} // namespace kavio::imaging
