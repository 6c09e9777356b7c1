// Splits work over the items of a big list across a few threads: the file
// model reads one fact per item of folders of a hundred thousand items, and
// such reads wait on the file system far more than they compute.
#pragma once

#include <cstddef>
#include <functional>

namespace kavio::ParallelWork {

// Lists shorter than this are done on the calling thread.
constexpr size_t kParallelFrom = 2048;

// Calls work(from, to) over consecutive ranges covering 0..count, on up to
// eight threads for long lists (the calling thread among them), and returns
// when all are done. Ranges are handed out in turn, so one thread may do
// several. After a range throws no further range starts; the exception is
// raised again here once the ranges under way have finished.
void ForRanges(size_t count, const std::function<void(size_t from, size_t to)>& work);

} // namespace kavio::ParallelWork
