/*
 * Keeps a process-wide table of listeners and calls them when an item moves or changes in place.
 * Tell and TellChangedInPlace filter their input and share TellAll; Followed is separate path
 * arithmetic that a listener can use to find its own item.
 */
#include "runtime/files/ItemMoves.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kavio::ItemMoves {

namespace {

struct Listeners {
    std::mutex mutex;
    int lastId = 0;
    std::map<int, std::shared_ptr<const Listener>> byId;
};

Listeners& All() {
    static Listeners listeners;
    return listeners;
}

} // namespace

int Listen(Listener listener) {
    Listeners& all = All();
    std::lock_guard lock(all.mutex);
    const int id = ++all.lastId;
    // An empty listener still gets a number but no entry; removing that number later does nothing.
    if (listener) all.byId.emplace(id, std::make_shared<const Listener>(std::move(listener)));
    return id;
}

void StopListening(int id) {
    Listeners& all = All();
    std::lock_guard lock(all.mutex);
    all.byId.erase(id);
}

namespace {

void TellAll(const FolderItem& from, const FolderItem& to) {
    std::vector<std::shared_ptr<const Listener>> listeners;
    {
        Listeners& all = All();
        std::lock_guard lock(all.mutex);
        if (all.byId.empty()) return;
        // The shared pointers keep a listener alive through the calls below even if StopListening
        // erases it meanwhile.
        for (const auto& [id, listener] : all.byId) listeners.push_back(listener);
    }
    for (const auto& listener : listeners) (*listener)(from, to);
}

} // namespace

void Tell(const FolderItem& from, const FolderItem& to) {
    if (from.IsNull() || to.IsNull() || from == to) return;
    TellAll(from, to);
}

void TellChangedInPlace(const FolderItem& item) {
    if (!item.IsNull()) TellAll(item, item);
}

FolderItem Followed(const FolderItem& item, const FolderItem& from, const FolderItem& to) {
    if (item.IsNull() || from.IsNull() || to.IsNull() || !item.IsInside(from)) return {};
    if (from.PathBytes() == "/") return {}; // the root is never moved
    // Swaps the leading path: moving /a/b to /c turns /a/b/x into /c plus /x.
    return FolderItem::FromNativeBytes(to.PathBytes() + item.PathBytes().mid(from.PathBytes().size()));
}

} // namespace kavio::ItemMoves
