/*
 * Passes a copy or move request on to the executor unchanged, adding only the collision question
 * held since construction.
 */
#include "fileops/copymove/CopyMoveExecutorService.h"

#include "fileops/copymove/CopyMoveExecutor.h"

namespace kavio {

int CopyMoveExecutorService::CopyMove(const QList<FolderItem>& sources, const FolderItem& destination, bool copy,
                                      bool rename, bool showError) {
    return CopyMoveExecutor::CopyMove(sources, destination, copy, rename, showError, question_);
}

} // namespace kavio
