// KFList: an ordered list of KavioFile objects (a selection, the files a
// command acts on, the pictures of a slideshow). It holds references, never
// copies: the objects are shared with whoever else holds them. It never holds
// nullptr: every way of adding skips it. Indexes run from 0 to Count() - 1;
// an index outside reads nullptr.
//
// Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include "core/lists/FList.h"
#include "model/KavioFile.h"

#include <memory>
#include <vector>

namespace kavio {

class KFList;
using KFListRef = std::shared_ptr<KFList>;

class KFList {
public:
    KFList() = default;
    explicit KFList(const KavioFileRef& file);

    void AddFile(const KavioFileRef& file);
    int Count() const { return int(files_.size()); }
    KavioFileRef GetFileAtIndex(int index) const;
    // Appends the files of the other list in order; adding a list to itself
    // doubles it.
    void AddList(const KFList* other);
    void AddList(const KFListRef& other) { AddList(other.get()); }
    // Drops the vanished items of `items` (the caller's list changes too),
    // then appends a new KavioFile for each item left. It asks each item's
    // disk: for a worker (the main thread takes a selection by GetFileList).
    void AddFList(FList* items);
    // A new list of the items of the files that exist (aliases resolved where
    // a file is set to); never nullptr. On the main thread, the files that
    // existed when last seen, by their items as last seen, asking nothing.
    FListRef GetFileList() const;
    void AddFiles(const std::vector<KavioFileRef>& files);
    // A new vector with the files in order (the same objects).
    std::vector<KavioFileRef> GetFiles() const { return files_; }

private:
    std::vector<KavioFileRef> files_;
};

} // namespace kavio
