// The executor as the copy-and-move service of the file model: drops of items
// into a folder (KavioFolder::MoveFInto, the folder tree) reach
// CopyMoveExecutor::CopyMove through it. FileOps::Init registers it.
// Main thread, as CopyMove.
#pragma once

#include "fileops/copymove/CollisionQuestion.h"
#include "model/CopyMoveService.h"

#include <memory>

namespace kavio {

class CopyMoveExecutorService : public CopyMoveService {
public:
    // question: null asks with the collision dialog.
    explicit CopyMoveExecutorService(std::shared_ptr<CollisionQuestion> question = nullptr)
        : question_(std::move(question)) {}
    int CopyMove(const QList<FolderItem>& sources, const FolderItem& destination, bool copy, bool rename,
                 bool showError) override;

private:
    std::shared_ptr<CollisionQuestion> question_;
};

} // namespace kavio
