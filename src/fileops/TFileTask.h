// TFileTask: what the backup and move tasks share: the copy engine's progress
// as the task's percentage (at most 99 until the task itself says 100),
// cancelling the copy with the task, the system calls of the copy (a seam for
// tests), and the error code of a failed copy or move.
//
// Threads: as Task. The progress sink is fed on the worker that runs the task
// and read or cancelled from any thread.
#pragma once

#include "runtime/files/CopyProgress.h"
#include "tasks/Task.h"

namespace kavio {

class FileSys;

class TFileTask : public Task {
public:
    // The system calls of the copy or move (tests); null for the kernel's.
    // Set before the task runs.
    void SetFileSys(FileSys* sys) { sys_ = sys; }

protected:
    TFileTask();
    void TaskCanceled() override { progress_.Cancel(); }

    CopyProgress& Progress() { return progress_; }
    FileSys* Sys() const { return sys_; }

    // The error code for a copy or move that answered err (errno) or left no
    // target: nothing for a cancel (ErrorCode is 2 already), 11 for a full disk
    // or quota, 4 for a name taken meanwhile (never replaced, never ours),
    // else `otherwise`.
    void FailWith(int err, int otherwise);

private:
    class Sink : public CopyProgress {
    public:
        explicit Sink(TFileTask& task) : task_(task) {}

    protected:
        void Changed() override;

    private:
        TFileTask& task_;
    };

    FileSys* sys_ = nullptr;
    Sink progress_{*this};
};

} // namespace kavio
