// TreeListings: waits until the folder tree's listings, read on workers,
// have come and been shown: no walk to a folder waits, and no row's node has
// a listing or a look on its way. Main thread only (it runs the event loop meanwhile).
#pragma once

#include "folderview/tabs/MivoDirTree.h"
#include "support/TestSupport.h"

namespace kavio::test {

inline bool TreeListingsCame(const MivoDirTree& tree, int timeoutMs = 20000) {
    return WaitUntil(
        [&] {
            if (tree.WalkWaits()) return false;
            for (int row = 0; row < tree.ListCount(); ++row) {
                const MivoFolderTreeListItemRef node = tree.NodeForRow(row);
                if (node && node->IsListing()) return false;
            }
            return true;
        },
        timeoutMs);
}

// Waits until the tree's selected row is the folder's: a walk or a selection
// brought back may end a moment after the listings it waited for came.
inline bool TreeComesTo(const MivoDirTree& tree, const FolderItem& folder, int timeoutMs = 20000) {
    return WaitUntil([&] { return tree.GetFolderItem() == folder; }, timeoutMs);
}

} // namespace kavio::test
