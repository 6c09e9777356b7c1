/*
 * Shows one shared pick-up list as folder contents. The list belongs to KavioPickupFile; this
 * class holds a reference to it and a copy of its entries, taken together with the generation
 * number they had. Refresh compares that number with the list's and copies again when they differ.
 * Changes go to the list first, which saves them, and TakeList then brings them back into the
 * folder.
 */
#include "model/KavioPickUpFolder.h"

#include "core/errors/ErrMng.h"

#include <QtCore/QFileInfo>

namespace kavio {

const QString KavioPickUpFolder::kExtension = QStringLiteral("pickup");

KavioPickUpFolder::KavioPickUpFolder(const FolderItem& pickupFile)
    : KavioFolder(pickupFile, nullptr, true), list_(KavioPickupFile::Open(pickupFile)) {}

KavioPickUpFolderRef KavioPickUpFolder::New(const FolderItem& pickupFile) {
    return Make<KavioPickUpFolder>(pickupFile);
}

bool KavioPickUpFolder::IsPickupFile(const FolderItem& item) {
    return !item.IsNull() && !item.IsFolder() &&
           QFileInfo(item.Name()).suffix().compare(kExtension, Qt::CaseInsensitive) == 0;
}

QString KavioPickUpFolder::DisplayName() const {
    const FolderItem item = GetFolderItem();
    return item.IsNull() ? QString() : QFileInfo(item.Name()).completeBaseName();
}

void KavioPickUpFolder::LoadContents() {
    SetItemLoaded(true);
    if (!list_) {
        // Restored from an archive: the path is known only now.
        const FolderItem item = GetFolderItem();
        if (!item.IsNull()) list_ = KavioPickupFile::Open(item);
    }
    if (!list_) return;
    // The number is recorded along with the entries, here and in TakeList: taken at 4, it makes
    // Refresh do nothing until the list has moved on to another number.
    takenGeneration_ = list_->Generation();
    StoreLoadedContents(list_->List(), ContentsGeneration());
}

void KavioPickUpFolder::TakeList() {
    if (!list_) return;
    takenGeneration_ = list_->Generation();
    SetContents(list_->List(), false);
}

void KavioPickUpFolder::Refresh() {
    if (list_ && list_->Generation() != takenGeneration_) TakeList();
}

int KavioPickUpFolder::MoveFInto(const QList<FolderItem>& items) {
    if (!list_ || list_->IsDamaged()) {
        ErrMng::LogError(QStringLiteral("KavioPickUpFolder"), QStringLiteral("MoveFInto: the pick-up file cannot be written"));
        return 2;
    }
    try {
        list_->Add(items);
        TakeList();
        return 0;
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("KavioPickUpFolder"), e);
    }
    return 1000;
}

// Compares objects, not paths: another KavioFile on the same item is no child.
bool KavioPickUpFolder::IsChild(const KavioFile& file) const {
    if (!list_) return false;
    for (const KavioFileRef& entry : list_->List())
        if (entry.get() == &file) return true;
    return false;
}

void KavioPickUpFolder::RemoveEntries(const QList<int>& nums) {
    if (!list_) return;
    std::vector<KavioFileRef> doomed;
    // The numbers refer to the folder's contents, so all are turned into entries before the first
    // removal; a number without an entry is skipped.
    for (const int num : nums)
        if (KavioFileRef file = GetContentsAtNum(num)) doomed.push_back(std::move(file));
    for (const KavioFileRef& file : doomed) list_->Remove(file);
    TakeList();
}

} // namespace kavio
