/*
 * Runs a tab's history as a vector plus an index. Steps go through Jump, which clamps, and then
 * PrMoveTo, which switches the index and strips the thumbnail; NewStatus ends in that path too.
 * ClearHistory and InitWithArchive instead rebuild the list with one entry and set the index to 0
 * themselves.
 */
#include "viewers/status/ItemStatusStack.h"

#include "core/util/Helpers.h"
#include "runtime/RuntimeException.h"

namespace kavio {

ItemStatusStack::ItemStatusStack(ItemStatusProviderRef provider) : provider_(std::move(provider)) {
    if (!provider_) throw NilObjectException(QStringLiteral("ItemStatusStack: no status provider"));
    statusArr_.push_back(provider_->NewStatus());
}

ItemStatusRef ItemStatusStack::CrStatus() const { return GetAt(index_); }

ItemStatusRef ItemStatusStack::GetAt(int64_t position) const {
    if (position < 0 || position > LastPosition()) return nullptr;
    return statusArr_[size_t(position)];
}

void ItemStatusStack::PrMoveTo(int64_t position) {
    // A step past either end is clamped to the same entry, which must keep its thumbnail.
    if (position == index_) return;
    if (const ItemStatusRef left = CrStatus()) left->SetThumbnail(nullptr);
    index_ = position;
}

void ItemStatusStack::Jump(int64_t position) { PrMoveTo(Math::BetweenInt(position, 0, LastPosition())); }

void ItemStatusStack::NewStatus() {
    const ItemStatusRef current = CrStatus();
    const ItemStatusRef fresh = provider_->NewStatus();
    fresh->InitAppearance(current);
    // With entries A B C and index 0, the cut leaves A, the append puts the new status at 1, and
    // Prev moves there and clears A's thumbnail.
    statusArr_.resize(size_t(index_) + 1);
    statusArr_.push_back(fresh);
    Prev();
}

void ItemStatusStack::ClearHistory() {
    // The old index picks the entry to keep, so it is reset only afterwards.
    statusArr_ = {CrStatus()};
    index_ = 0;
}

QString ItemStatusStack::Name(int64_t position) const {
    const ItemStatusRef status = position == -1 ? CrStatus() : GetAt(position);
    if (!status) return QString();
    const QString info = status->GetInfoText();
    return info.isEmpty() ? status->GetDisplayName() : status->GetDisplayName() + QStringLiteral(" - ") + info;
}

QStringList ItemStatusStack::Names() const {
    QStringList names;
    for (int64_t i = 0; i <= LastPosition(); ++i) names << Name(i);
    return names;
}

QString ItemStatusStack::DebugString() const {
    QStringList items;
    for (const ItemStatusRef& s : statusArr_) items << s->GetDebugString();
    return ItemStatusDebugText(QStringLiteral("ItemStatusStack"), QStringLiteral("StatusArr"), items, index_);
}

QByteArray ItemStatusStack::Archive() const { return CrStatus()->Archive(); }

void ItemStatusStack::InitWithArchive(const QByteArray& archive) {
    const ItemStatusRef fresh = provider_->NewStatus();
    fresh->InitWithArchive(archive);
    // Replaced only after the restore, so an error raised there leaves the old history in place.
    statusArr_ = {fresh};
    index_ = 0;
}

} // namespace kavio
