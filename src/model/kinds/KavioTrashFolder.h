// KavioTrashFolder: the trash as one folder. It lists the "files" folder of
// the home trash followed by the "files" folders of the other mounted
// volumes' trashes (its members, in volume order), numbered as one list; each
// item is shown under the name it had before it was trashed. Items dropped on
// it go to the trash. Archived as class 1003.
//
// The combined list is the folder's own list, so every inherited operation
// (numbers, selection, focus, removal, sorting, pictures) works on the one
// numbering. Update watches the members too: a volume's trash that appears or
// goes, or a member that changes, lists the whole trash again.
#pragma once

#include "model/KavioFolder.h"

#include <mutex>
#include <vector>

namespace kavio {

class KavioTrashFolder;
using KavioTrashFolderRef = std::shared_ptr<KavioTrashFolder>;

// Lists every trash "files" folder, whatever the folder it is given, with the
// filters of the loader; the items become KavioTrashedFile objects.
class KavioTrashFolderLoader : public KavioFolderLoader {
public:
    KavioTrashFolderLoader() = default;
    explicit KavioTrashFolderLoader(const KavioFolderLoader* templ) { CopyFlags(templ); }
    QList<ListedChild> Listing(const FolderItem& folder) const override;
    KavioFileRef MakeFile(const ListedChild& child) const override;
};

class KavioTrashFolder : public KavioFolder {
public:
    // On the home trash (its "files" folder is made when missing) with a copy
    // of the loader's filters (defaults for null).
    explicit KavioTrashFolder(const KavioFolderLoader* loader = nullptr);
    static KavioTrashFolderRef New(const KavioFolderLoader* loader = nullptr);

    QString FullTypeName() const override { return QStringLiteral("KavioTrashFolder"); }
    QString DisplayName() const override;
    // Its name is not its path's: the same as DisplayName.
    QString LastKnownDisplayName() const override { return DisplayName(); }
    // Moves the dropped items to the trash (FileAction's result code; 0 done).
    int MoveFInto(const QList<FolderItem>& items) override;
    // True for an item lying directly in the home trash or in a member.
    bool IsChild(const KavioFile& file) const override;

    // True when the trash may have changed: the home trash changed, a member
    // changed, or the set of members is not the one last seen (it is then
    // taken anew). A change lists the trash again in the background.
    bool Update() override;
    // The members as last seen, in volume order.
    QList<FolderItem> Members() const;

    // Whether the folder is the Trash. Every item there keeps its own entry:
    // the commands that would make an item in it without one (a new folder
    // or pick-up list, a copy, a converted, pasted, dropped or edited
    // picture) are not offered there and do nothing.
    static bool IsTrash(const KavioFolder* folder) { return dynamic_cast<const KavioTrashFolder*>(folder) != nullptr; }

    // The trash picture at the icon size (rounded down to a multiple of 16,
    // at least 12, and stored back): full when the trash lists anything, else
    // empty. Made again when the size or the state changes.
    using KavioFolder::Icon;
    Picture Icon();
    void ReleaseImg() override;
    using KavioFolder::ReleaseImg;

protected:
    void PrepareOnWorker() override;

private:
    struct Member {
        FolderItem files;
        FileStat stat;
    };
    static FolderItem HomeFiles();
    // Takes the members anew with their current state.
    void AddAllVolumesTrashFolder(const QList<FolderItem>& folders);

    mutable std::mutex memberMutex_; // guards the members below
    std::vector<Member> members_;
    Picture trashIcon_;
    bool trashIconFull_ = false;
};

} // namespace kavio
