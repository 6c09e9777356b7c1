/*
 * Stores each handler in one indexed form under its case-folded name, with a separate list for the
 * order and spelling of first adding; both change together.
 */
#include "runtime/menus/MenuHandlers.h"

#include <utility>

namespace kavio {

void MenuHandlers::Add(const QString& name, Plain handler) {
    // Tested before wrapping: the lambda below would count as a handler even around an empty
    // function.
    if (!handler) return Remove(name);
    AddIndexed(name, [handler = std::move(handler)](int64_t) { return handler(); });
}

void MenuHandlers::AddIndexed(const QString& name, Indexed handler) {
    if (!handler) return Remove(name);
    // Replacing a handler keeps the name's old place and spelling.
    if (!Has(name)) names_.append(name);
    handlers_.insert(Key(name), std::move(handler));
}

void MenuHandlers::Remove(const QString& name) {
    if (handlers_.remove(Key(name)) == 0) return;
    names_.removeIf([&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

void MenuHandlers::Clear() {
    handlers_.clear();
    names_.clear();
}

bool MenuHandlers::Has(const QString& name) const { return handlers_.contains(Key(name)); }

std::optional<bool> MenuHandlers::Run(const QString& name, int64_t index) const {
    const auto it = handlers_.constFind(Key(name));
    // No handler is nullopt, distinct from a handler that answered false.
    if (it == handlers_.cend()) return std::nullopt;
    // A copy: the handler may change the table it is in.
    const Indexed handler = it.value();
    return handler(index);
}

} // namespace kavio
