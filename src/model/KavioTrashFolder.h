// KavioTrashFolder: the trash as one folder. It lists the "files" folder of
// the home trash followed by the "files" folder of the trash of every mounted
// volume, numbered as one list; each item is shown under the name it had
// before it was trashed. Items dropped on it go to the trash. Archived as
// class 1003.
#pragma once

#include "model/KavioFolder.h"

namespace kavio {

class KavioTrashFolder;
using KavioTrashFolderRef = std::shared_ptr<KavioTrashFolder>;

// Lists every trash "files" folder, whatever the folder it is given, with the
// filters of the loader; the items become KavioTrashedFile objects.
class KavioTrashFolderLoader : public KavioFolderLoader {
public:
    KavioTrashFolderLoader() = default;
    explicit KavioTrashFolderLoader(const KavioFolderLoader* templ) { CopyFlags(templ); }
    QList<FolderItem> Load(const FolderItem& folder) const override;
    std::vector<KavioFileRef> LoadAsKavioFile(const FolderItem& folder) const override;
    std::vector<KavioFileRef> ReloadAsKavioFile(const FolderItem& folder,
                                                const std::vector<KavioFileRef>& previous) const override;
};

class KavioTrashFolder : public KavioFolder {
public:
    // On the home trash (its "files" folder is made when missing) with a copy
    // of the loader's filters (defaults for null).
    explicit KavioTrashFolder(const KavioFolderLoader* loader = nullptr);
    static KavioTrashFolderRef New(const KavioFolderLoader* loader = nullptr);

    QString FullTypeName() const override { return QStringLiteral("KavioTrashFolder"); }
    QString DisplayName() const override;
    // Moves the dropped items to the trash (FileAction's result code; 0 done).
    int MoveFInto(const QList<FolderItem>& items) override;
    // True for an item of any of the trash folders.
    bool IsChild(const KavioFile& file) const override;

private:
    static FolderItem HomeFiles();
};

} // namespace kavio
