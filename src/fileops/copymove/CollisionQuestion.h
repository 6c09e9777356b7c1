// CollisionQuestion: how the copy-and-move executor asks the user about one
// name collision: the item to copy or move, the item already at the
// destination and whether it is a copy go in; OK or cancel, the chosen method
// ("keepboth", "replace", "skip", for a folder also "merge") and the
// apply-to-all box come out. The collision dialog answers it for the program
// (DialogCollisionQuestion); tests answer with scripts.
//
// Main thread only. The facts it shows are read beforehand on the thread
// that plans (CollisionFacts::Read): the question asks the disk nothing. An
// exception of the question passes to the executor's caller.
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

// What the question shows of the two items.
struct CollisionFacts {
    FolderItem source, destination;
    bool sourceIsFolder = false, destinationIsFolder = false;
    FileStat sourceStat, destinationStat;
    // Reads them (any thread but the main one, whose disk calls would hold
    // the windows).
    static CollisionFacts Read(const FolderItem& source, const FolderItem& destination);
};

class CollisionQuestion {
public:
    virtual ~CollisionQuestion() = default;
    virtual CollisionAnswer Ask(const FolderItem& source, const FolderItem& destination, bool isCopy) = 0;
    // The question with its facts read; by default Ask of their items.
    virtual CollisionAnswer AskWith(const CollisionFacts& facts, bool isCopy) {
        return Ask(facts.source, facts.destination, isCopy);
    }
};

// The question the program asks: a new collision dialog per collision.
std::shared_ptr<CollisionQuestion> DialogCollisionQuestion();

} // namespace kavio
