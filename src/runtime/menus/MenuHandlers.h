// MenuHandlers: a table of menu command handlers by item name, one per
// window and one for the application. A handler takes no argument, or the
// index of the chosen item within its set of same-named items; it answers
// true when it handled the command. Names match ignoring letter case, so a
// handler added as "ViewSideBar" serves the item "ViewSidebar". Adding under
// a name already there replaces that handler.
//
// Main thread only. Run passes on whatever a handler raises.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace kavio {

class MenuHandlers {
public:
    using Plain = std::function<bool()>;
    using Indexed = std::function<bool(int64_t index)>;

    void Add(const QString& name, Plain handler);
    void AddIndexed(const QString& name, Indexed handler);
    void Remove(const QString& name);
    void Clear();

    bool Has(const QString& name) const;
    // The names in the order they were first added.
    QStringList Names() const { return names_; }
    // Runs the handler of that name with the item's index (a plain handler
    // ignores it); nullopt when there is none.
    std::optional<bool> Run(const QString& name, int64_t index) const;

private:
    static QString Key(const QString& name) { return name.toCaseFolded(); }
    QHash<QString, Indexed> handlers_;
    QStringList names_;
};

} // namespace kavio
