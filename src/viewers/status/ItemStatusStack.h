// ItemStatusStack: the back/forward history of one viewer tab, an ordered
// list of statuses (oldest first) with a current position.
//
// From construction on the history holds at least one entry and the current
// position names an existing one: Jump clamps, and NewStatus, ClearHistory and
// InitWithArchive always land on an entry. "Back" steps to the older entry,
// "Prev" to the newer one.
//
// An entry that stops being current drops its thumbnail (the window sets it
// again when the entry is current once more), so a long history keeps no
// picture per step.
//
// Only the current entry is stored: Archive is exactly its status's archive,
// and a restored history has that one entry.
//
// The stack owns its list and shares its statuses and its provider. It raises
// nothing of its own: errors of a status or of the provider pass to the
// caller. Main thread only (a worker reaches it through the window's
// controller, which hands the work to the main thread).
#pragma once

#include "viewers/status/ItemStatus.h"

#include <QtCore/QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kavio {

class ItemStatusStack;
using ItemStatusStackRef = std::shared_ptr<ItemStatusStack>;

class ItemStatusStack : public Object, public Archivable {
public:
    // One entry, provider->NewStatus(). Raises NilObjectException for a
    // nullptr provider.
    explicit ItemStatusStack(ItemStatusProviderRef provider);

    QString FullTypeName() const override { return QStringLiteral("ItemStatusStack"); }

    ItemStatusRef CrStatus() const;
    int64_t CrIndex() const { return index_; }
    // A new list of the same status objects, oldest first.
    std::vector<ItemStatusRef> GetStatusArr() const { return statusArr_; }
    bool IsEnableBack() const { return index_ > 0; }
    bool IsEnablePrev() const { return index_ < LastPosition(); }

    void Back() { Jump(index_ - 1); }
    void Prev() { Jump(index_ + 1); }
    // The position clamped into the history.
    void Jump(int64_t position);
    // Drops the newer entries, appends a new status that took over the
    // current one's display settings, and makes it current. The caller then
    // fills it.
    void NewStatus();
    // Keeps only the current entry.
    void ClearHistory();

    // The entry's display name, plus " - " and its info text when there is
    // one; -1 is the current entry; empty when no entry is at the position.
    QString Name(int64_t position) const;
    QStringList Names() const;
    // "[ItemStatusStack \rStatusArr:<entries' texts joined by \r,\r>\rIndex:<n>]".
    QString DebugString() const;

    QByteArray Archive() const override;
    // Replaces the history by one new entry restored from the archive.
    void InitWithArchive(const QByteArray& archive) override;

    const ItemStatusProviderRef& Provider() const { return provider_; }

private:
    ItemStatusRef GetAt(int64_t position) const;
    int64_t LastPosition() const { return int64_t(statusArr_.size()) - 1; }
    // Makes the entry at the position current; the entry that stops being
    // current drops its thumbnail.
    void PrMoveTo(int64_t position);

    std::vector<ItemStatusRef> statusArr_;
    int64_t index_ = 0;
    ItemStatusProviderRef provider_;
};

} // namespace kavio
