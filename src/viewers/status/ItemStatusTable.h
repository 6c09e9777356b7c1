// ItemStatusTable: the tabs of one viewer window, one history
// (ItemStatusStack) per tab in the order the tab bar shows them, and the
// position of the selected tab. Positions are 0-based.
//
// The table always holds at least one tab and its selection names an
// existing tab: RemoveStack never removes the last tab, and a restore that
// yields no tab keeps one default tab.
//
// Stored form (Archive): a dictionary tagged "class:ItemStatusTable" with
// "Index" (Int64, the selected tab) and the Int64 keys 0 .. n-1, each the
// archive of that tab's current status as a String holding its bytes.
//
// The table owns its list and shares its stacks (a tab torn off into another
// window keeps its stack object, history and all) and its provider. Positions
// out of range are ignored, clamped or answered with nullptr as each
// operation says. Main thread only.
#pragma once

#include "viewers/status/ItemStatusStack.h"

#include <QtCore/QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavio {

class ItemStatusTable;
using ItemStatusTableRef = std::shared_ptr<ItemStatusTable>;

class ItemStatusTable : public Object, public Archivable {
public:
    // One tab with one default status. Raises NilObjectException for a
    // nullptr provider.
    explicit ItemStatusTable(ItemStatusProviderRef provider);

    QString FullTypeName() const override { return QStringLiteral("ItemStatusTable"); }

    // The selected tab; nullptr when the selection names no tab.
    ItemStatusStackRef CrStack() const { return GetAt(index_); }
    // The selected tab's current status; nullptr when there is no tab.
    ItemStatusRef CrStatus() const;
    // A new list of the same stack objects, in tab order.
    std::vector<ItemStatusStackRef> GetStackArr() const { return stackArr_; }
    int64_t CrIndex() const { return index_; }
    int64_t StackCount() const { return int64_t(stackArr_.size()); }
    // The tab at the position; nullptr outside 0 .. StackCount - 1.
    ItemStatusStackRef GetAt(int64_t index) const;

    // Selects a tab, the position clamped into the table.
    void ChangeStack(int64_t index);
    // A new tab with one default status at the position (appended when the
    // position names no tab), selected when asked; otherwise the selected
    // tab stays selected. Returns the new tab's position.
    int64_t InsertNewStack(bool select, int64_t position);
    // Puts an existing stack in as a new tab (InsertNewStack, then
    // ReplaceStack); returns its position.
    int64_t InsertStack(const ItemStatusStackRef& stack, bool select, int64_t position);
    // Puts the stack in place of the tab at the position; nothing for a
    // position that names no tab. The selection does not change.
    void ReplaceStack(int64_t index, const ItemStatusStackRef& stack);
    // Closes the tab at the position; nothing for a position that names no
    // tab or when it is the only tab. The selection follows: the closed
    // tab's successor (or the new last tab) when it was selected.
    void RemoveStack(int64_t index);
    // Moves the tab at `from` so that it ends at `to`; nothing unless both
    // name tabs. The selection stays on the same tab.
    void Order(int64_t from, int64_t to);

    // The text of the selected tab's current status (Name(-1) of its stack),
    // whatever the index; empty when there is no tab.
    QString Name(int64_t index) const;
    // For every tab, in order, the text of its current status.
    QStringList Names() const;
    // "[ItemStatusTable \rStackArr:<stacks' texts joined by \r,\r>\rIndex:<n>]".
    QString DebugString() const;

    // Raises what a status raises while it is archived.
    QByteArray Archive() const override;
    // Restores all tabs. The empty archive, or one without the key 0,
    // changes nothing. Otherwise the tabs are the non-empty entries 0, 1, ...
    // up to the first missing key, and the selection is "Index" clamped
    // into them. Raises (and changes nothing) when the archive is no
    // dictionary archive, "Index" is missing or no integer, or an entry is
    // no String.
    void InitWithArchive(const QByteArray& archive) override;

    const ItemStatusProviderRef& Provider() const { return provider_; }

private:
    int64_t LastPosition() const { return StackCount() - 1; }

    std::vector<ItemStatusStackRef> stackArr_;
    int64_t index_ = 0;
    ItemStatusProviderRef provider_;
};

} // namespace kavio
