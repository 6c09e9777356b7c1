// KavioComputerFolder: the mounted volumes a user sees, as one folder, listed
// by KavioComputerFolderLoader in volume order. It stands on no item: the
// path "/Volumes" (AnchorItem) is only the name the folder factory knows it
// by, as there is no such folder here. Archived as class 1004.
#pragma once

#include "model/KavioFolder.h"

namespace kavio {

class KavioComputerFolder;
using KavioComputerFolderRef = std::shared_ptr<KavioComputerFolder>;

class KavioComputerFolder : public KavioFolder {
public:
    explicit KavioComputerFolder(const KavioFolderLoader* loader = nullptr);
    static KavioComputerFolderRef New(const KavioFolderLoader* loader = nullptr);
    // The item that stands for the folder of volumes ("/Volumes").
    static FolderItem AnchorItem();

    QString FullTypeName() const override { return QStringLiteral("KavioComputerFolder"); }
    QString DisplayName() const override;
    // Always: the folder of volumes stands on no item.
    bool Exists() const override { return true; }
    // True for the mount point of a listed volume.
    bool IsChild(const KavioFile& file) const override;

protected:
    void LoadContents() override;
};

} // namespace kavio
