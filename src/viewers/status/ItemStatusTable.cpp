/*
 * Keeps a window's tabs as a vector of shared histories with one selected index, and corrects that
 * index when an insert, close or move shifts the tabs. ReplaceStack swaps only the object in a
 * slot, so it leaves the index alone. Archive writes the index and one entry per tab, numbered
 * from 0 without gaps; InitWithArchive walks those numbers until one is missing and swaps in the
 * new list at the end.
 */
#include "viewers/status/ItemStatusTable.h"

#include "core/archive/DictionaryServices.h"
#include "core/util/Helpers.h"
#include "runtime/RuntimeException.h"
#include "viewers/status/StoredValue.h"

namespace kavio {

namespace {
const QString kIndexKey = QStringLiteral("Index");
} // namespace

ItemStatusTable::ItemStatusTable(ItemStatusProviderRef provider) : provider_(std::move(provider)) {
    if (!provider_) throw NilObjectException(QStringLiteral("ItemStatusTable: no status provider"));
    stackArr_.push_back(std::make_shared<ItemStatusStack>(provider_));
}

ItemStatusRef ItemStatusTable::CrStatus() const {
    const ItemStatusStackRef stack = CrStack();
    return stack ? stack->CrStatus() : nullptr;
}

ItemStatusStackRef ItemStatusTable::GetAt(int64_t index) const {
    if (index < 0 || index > LastPosition()) return nullptr;
    return stackArr_[size_t(index)];
}

void ItemStatusTable::ChangeStack(int64_t index) { index_ = Math::BetweenInt(index, 0, LastPosition()); }

int64_t ItemStatusTable::InsertNewStack(bool select, int64_t position) {
    auto stack = std::make_shared<ItemStatusStack>(provider_);
    if (position < 0 || position > LastPosition()) position = StackCount();
    stackArr_.insert(stackArr_.begin() + position, std::move(stack));
    // When not selected, a tab put at or before the selected one pushes it right: with 1 selected,
    // an insert at 0 makes the index 2.
    if (select) index_ = position;
    else if (index_ >= position) ++index_;
    return position;
}

int64_t ItemStatusTable::InsertStack(const ItemStatusStackRef& stack, bool select, int64_t position) {
    // The slot is first made with a default history, which stays when `stack` is nullptr, since
    // ReplaceStack then does nothing.
    const int64_t at = InsertNewStack(select, position);
    ReplaceStack(at, stack);
    return at;
}

void ItemStatusTable::ReplaceStack(int64_t index, const ItemStatusStackRef& stack) {
    if (index < 0 || index > LastPosition() || !stack) return;
    stackArr_[size_t(index)] = stack;
}

void ItemStatusTable::RemoveStack(int64_t index) {
    if (index < 0 || index > LastPosition() || StackCount() == 1) return;
    stackArr_.erase(stackArr_.begin() + index);
    // LastPosition() already counts the shortened list: closing selected tab 2 of three selects 1,
    // while closing selected tab 0 keeps 0, now its successor.
    if (index == index_) index_ = std::min(index, LastPosition());
    else if (index < index_) --index_;
}

void ItemStatusTable::Order(int64_t from, int64_t to) {
    if (!GetAt(from) || !GetAt(to)) return;
    ItemStatusStackRef moved = stackArr_[size_t(from)];
    stackArr_.erase(stackArr_.begin() + from);
    stackArr_.insert(stackArr_.begin() + to, std::move(moved));
    // A selected tab passed over by the move shifts one place the other way: with 2 selected,
    // moving 0 to 3 makes it 1, and moving 3 to 0 makes it 3.
    if (from == index_) index_ = to;
    else if (from < index_ && to >= index_) --index_;
    else if (index_ < from && index_ >= to) ++index_;
}

QString ItemStatusTable::Name(int64_t) const {
    const ItemStatusStackRef stack = CrStack();
    return stack ? stack->Name(-1) : QString();
}

QStringList ItemStatusTable::Names() const {
    QStringList names;
    for (const ItemStatusStackRef& stack : stackArr_) names << stack->Name(-1);
    return names;
}

QString ItemStatusTable::DebugString() const {
    QStringList items;
    for (const ItemStatusStackRef& stack : stackArr_) items << stack->DebugString();
    return ItemStatusDebugText(QStringLiteral("ItemStatusTable"), QStringLiteral("StackArr"), items, index_);
}

QByteArray ItemStatusTable::Archive() const {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(kIndexKey, index_);
    for (int64_t i = 0; i < StackCount(); ++i) d->SetValue(i, Variant::FromBytes(stackArr_[size_t(i)]->Archive()));
    return DictionaryServices::Dictionary_Description(d);
}

void ItemStatusTable::InitWithArchive(const QByteArray& archive) {
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    if (!d) throw TypeMismatchException(QStringLiteral("ItemStatusTable: the archive is no dictionary archive"));
    if (!d->HasKey(int64_t(0))) return;
    // Built aside and put in place whole: a failure leaves the tabs as they were.
    std::vector<ItemStatusStackRef> stacks;
    for (int64_t i = 0; d->HasKey(i); ++i) {
        const QByteArray entry = StoredValue::Bytes(d->Value(i));
        if (entry.isEmpty()) continue;
        auto stack = std::make_shared<ItemStatusStack>(provider_);
        stack->InitWithArchive(entry);
        stacks.push_back(std::move(stack));
    }
    // Read before the members are touched, as a missing or non-integer value raises here.
    const int64_t selected = StoredValue::Int64(d->Value(kIndexKey));
    // Reached when key 0 exists but every entry was empty.
    if (stacks.empty()) stacks.push_back(std::make_shared<ItemStatusStack>(provider_));
    stackArr_ = std::move(stacks);
    // Clamped against the new list, so it must follow the move: a stored 5 with three tabs
    // restored selects 2.
    index_ = Math::BetweenInt(selected, 0, LastPosition());
}

} // namespace kavio
