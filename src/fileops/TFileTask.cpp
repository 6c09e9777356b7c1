/*
 * Turns the copy engine's progress counts into the task's percentage and its errno answers into
 * the task's error code.
 */
#include "fileops/TFileTask.h"

#include "fileops/FileMngError.h"
#include "runtime/files/FileErrors.h"

#include <algorithm>
#include <cerrno>

namespace kavio {

TFileTask::TFileTask() = default;

void TFileTask::Sink::Changed() {
    // Bytes where there are any, else items (a link, an empty file).
    const bool byBytes = BytesTotal() > 0;
    const int64_t total = byBytes ? BytesTotal() : ItemsTotal();
    const int64_t done = byBytes ? BytesDone() : ItemsDone();
    // Half of 1024 bytes gives 512 * 99 / 1024 = 49. The cap holds when more is done than was
    // counted; a total of 0 reports nothing.
    if (total > 0) task_.SetProgress(int(std::min<int64_t>(99, done * 99 / total)));
}

void TFileTask::FailWith(int err, int otherwise) {
    if (err == ECANCELED || IsCanceled()) return;
    if (FileErrors::IsVolumeFull(err))
        SetErrorCode(FileMngError::VolumeFull);
    else if (err == EEXIST)
        SetErrorCode(FileMngError::Exists);
    else
        SetErrorCode(otherwise);
}

} // namespace kavio
