#include "fileops/copymove/TCopyMoveRun.h"

#include "fileops/FileMngError.h"
#include "fileops/copymove/CopyMoveExecutor.h"
#include "messages/MC.h"
#include "tasks/TaskMng.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <algorithm>

namespace kavio {

TCopyMoveRun::TCopyMoveRun(CopyMoveExecutor& executor) : executor_(executor), result_(FileMngError::Cancelled) {
    SetTaskName(executor.GetIsCopy() ? MC::Copy() : MC::Move());
}

Variant TCopyMoveRun::RunTask(const Variant&) {
    result_.store(FileMngError::Unexpected, std::memory_order_release);
    executor_.SetProgress(&progress_);
    const int result = executor_.Execute();
    result_.store(result, std::memory_order_release);
    if (result == FileMngError::Success) SetProgress(100);
    return Variant();
}

void TCopyMoveRun::Sink::Changed() {
    const FolderItem current = CurrentItem();
    if (current != shown_) {
        shown_ = current;
        task_.SetTaskInfo(current.DisplayName());
    }
    const bool byBytes = BytesTotal() > 0;
    const int64_t total = byBytes ? BytesTotal() : ItemsTotal();
    const int64_t done = byBytes ? BytesDone() : ItemsDone();
    if (total > 0) task_.SetProgress(int(std::min<int64_t>(99, done * 99 / total)));
}

int TCopyMoveRun::RunOnOwnManager(CopyMoveExecutor& executor) {
    auto task = std::make_shared<TCopyMoveRun>(executor);
    auto manager = TaskMng::Create(1, 5);
    manager->SetShouldShowTaskViewer(true);
    QEventLoop loop;
    QTimer poll;
    // The task ends, or the manager dropped it (stopped before it ran, or the
    // program is quitting).
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (task->IsFinished() || !manager->IsRunning()) loop.quit();
    });
    poll.start(15);
    manager->AddTask(task);
    if (!task->IsFinished() && manager->IsRunning()) loop.exec();
    poll.stop();
    // A worker still inside the run (a quit while waiting) is waited for:
    // the executor lives on the caller's stack.
    for (const auto& worker : manager->Workers()) worker->Join();
    return task->Result();
}

} // namespace kavio
