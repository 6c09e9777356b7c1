// CollisionQuestion: how the copy-and-move executor asks the user about one
// name collision: the item to copy or move, the item already at the
// destination and whether it is a copy go in; OK or cancel, the chosen method
// ("keepboth", "replace", "skip", for a folder also "merge") and the
// apply-to-all box come out. The collision dialog answers it for the program
// (DialogCollisionQuestion); tests answer with scripts.
//
// Main thread only. An exception of the question passes to the executor's
// caller.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <memory>

namespace kavio {

struct CollisionAnswer {
    bool ok = false;
    QString method;
    bool applyAll = false;
};

class CollisionQuestion {
public:
    virtual ~CollisionQuestion() = default;
    virtual CollisionAnswer Ask(const FolderItem& source, const FolderItem& destination, bool isCopy) = 0;
};

// The question the program asks: a new collision dialog per collision.
std::shared_ptr<CollisionQuestion> DialogCollisionQuestion();

} // namespace kavio
