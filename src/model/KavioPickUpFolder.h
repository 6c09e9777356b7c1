// KavioPickUpFolder: a ".pickup" file shown as a folder. Its items are the
// entries of the file's shared list (KavioPickupFile), so every folder open
// on one file shows and changes the same list; items dropped on it are added
// to the list (not moved), duplicates by exact path left out, and the file is
// saved. Archived as class 1002.
//
// Main thread only.
#pragma once

#include "model/KavioFolder.h"
#include "model/KavioPickupFile.h"

namespace kavio {

class KavioPickUpFolder;
using KavioPickUpFolderRef = std::shared_ptr<KavioPickUpFolder>;

class KavioPickUpFolder : public KavioFolder {
public:
    // The file extension, without dot.
    static const QString kExtension;

    // On an existing ".pickup" file (NilObjectException when it is missing).
    // The nil item gives an empty folder (used when restoring from an archive).
    explicit KavioPickUpFolder(const FolderItem& pickupFile = FolderItem());
    static KavioPickUpFolderRef New(const FolderItem& pickupFile = FolderItem());
    // Whether the item is a ".pickup" file (the extension in any case).
    static bool IsPickupFile(const FolderItem& item);

    QString FullTypeName() const override { return QStringLiteral("KavioPickUpFolder"); }
    // The file's name without its extension.
    QString DisplayName() const override;

    // Adds the dropped items to the list and saves it; 0 when the list took
    // them (or they were all there already), 2 when the file could not be
    // written (a damaged file is never replaced).
    int MoveFInto(const QList<FolderItem>& items) override;
    bool IsChild(const KavioFile& file) const override;

    // Takes the shared list again when another folder changed it.
    void Refresh();
    // Removes the entries at these numbers from the list, and saves.
    void RemoveEntries(const QList<int>& nums);
    KavioPickupFileRef List() const { return list_; }

protected:
    void LoadContents() override;

private:
    void TakeList();
    KavioPickupFileRef list_;
    uint64_t takenGeneration_ = 0;
};

} // namespace kavio
