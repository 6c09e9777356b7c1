// TaskCopyProgress: the copy engine's progress sink for a task: the bytes (or,
// for a copy without data, the items) done so far become the task's percentage,
// at most 99 until the task itself says 100. Cancelling the task cancels the
// copy through Cancel().
//
// Threads: as CopyProgress: the engine's thread reports, any thread reads or
// cancels. The percentage setter is called on the engine's thread.
#pragma once

#include "runtime/files/CopyProgress.h"

#include <functional>

namespace kavio {

class TaskCopyProgress : public CopyProgress {
public:
    explicit TaskCopyProgress(std::function<void(int)> setPercent) : setPercent_(std::move(setPercent)) {}

protected:
    void Changed() override {
        const int64_t total = BytesTotal() > 0 ? BytesTotal() : ItemsTotal();
        const int64_t done = BytesTotal() > 0 ? BytesDone() : ItemsDone();
        if (total > 0 && setPercent_) setPercent_(int(std::min<int64_t>(99, done * 99 / total)));
    }

private:
    std::function<void(int)> setPercent_;
};

} // namespace kavio
