// ViewerStatus: the status of a folder-window tab at one step of its history:
// the folder it shows and how (icon size, sort key and order, single-picture
// view, first item shown, picture size), its 16 x 16 icon and the picture
// that stands for the tab. ViewerStatusProvider makes new ones for the tab
// tables of folder windows.
//
// The class also keeps the shared defaults every new folder status starts
// from (icon size, sort key, sort order), handed to the preferences as a
// small dictionary tagged "sig:ViewerStatus:Defaults".
//
// Stored form (Archive): a dictionary tagged "class:ViewerStatus" with
// "FirstIndex", "IconSize" (Int64), "ImgSizePercent" (Double), "SingleView"
// (Boolean), "Folder" (the folder object, stored by its class as its path;
// left out when there is no folder), "SortKey" and "SortOrder" (Int64). The
// info text, icon and thumbnail are not stored.
//
// InitWithArchive never raises: what cannot be read is logged under
// "ViewerStatus" ("アーカイブの展開に失敗しました") and the status keeps what it
// read before. The stored folder only gives its item: a new folder object of
// the kind and listing the folder window uses is made for it, and it lists
// on first use (or at once in single view, to select the shown item).
//
// Main thread only, shared defaults included. The status shares its folder
// (panels and other statuses may hold the same object).
#pragma once

#include "model/KavioFolder.h"
#include "model/KavioFolderSortKey.h"
#include "runtime/Variant.h"
#include "viewers/status/ItemStatus.h"

#include <cstdint>
#include <memory>

namespace kavio {

class ViewerStatus;
using ViewerStatusRef = std::shared_ptr<ViewerStatus>;

class ViewerStatus : public ItemStatus {
public:
    using SortKeyType = KavioFolderMng::KavioFolderSortKey;
    using SortOrderType = KavioFolderMng::KavioFolderSortOrder;

    // Icon size, sort key and order from the shared defaults.
    ViewerStatus();
    // Writes "Closed" to the developer log.
    ~ViewerStatus() override;

    QString FullTypeName() const override { return QStringLiteral("ViewerStatus"); }

    int64_t IconSize = 100;
    int64_t FirstIndex = 0; // 0-based: the first item the panel shows; in single view, the item shown
    KavioFolderRef Folder;
    QString InfoText;
    Picture Icon; // 16 x 16
    double ImgSizePercent = 0.0;
    bool SingleView = false;
    SortKeyType SortKey = SortKeyType::None;
    SortOrderType SortOrder = SortOrderType::None;

    // --- ItemStatus
    // "[ViewerStatus Folder:[KavioFolder <name>]]", or "...Folder:Nil]".
    QString GetDebugString() const override;
    Picture GetThumbnail() const override { return thumbnail_; }
    // From another ViewerStatus: icon size, sort key and order (folder, first
    // item, single view and picture size start afresh).
    void InitAppearance(const ItemStatusRef& other) override;
    // Keeps a copy scaled to a long side of 256 pixels (smaller pictures are
    // enlarged); nullptr keeps none. Raises what the scaling raises.
    void SetThumbnail(const Picture& picture) override;
    void ToDefault() override;
    // The folder's display name; the "file not found" text without a folder.
    QString GetDisplayName() const override;
    QString GetInfoText() const override { return InfoText; }

    // --- Archivable. Archive raises what the dictionary archive raises.
    QByteArray Archive() const override;
    void InitWithArchive(const QByteArray& archive) override;

    // --- shared defaults
    static int64_t DefaultIconSize();
    static void SetDefaultIconSize(int64_t size);
    static SortKeyType DefaultSortKey();
    static void SetDefaultSortKey(SortKeyType key);
    static SortOrderType DefaultSortOrder();
    static void SetDefaultSortOrder(SortOrderType order);
    // Tagged "sig:ViewerStatus:Defaults": "DefaultIconSize", "DefaultSortOrder",
    // "DefaultSortKey".
    static DictionaryRef GetDefaults();
    // Reads such a dictionary; nullptr or another tag changes nothing. A
    // missing key keeps its value; a value that is no integer is logged and
    // keeps its value. Never raises.
    static void SetDefaults(const DictionaryRef& defaults);
    // The start values: 100, no sort key, no sort order (for tests).
    static void ResetDefaults();

private:
    void PrRestoreFolder(const Variant& stored);

    Picture thumbnail_;
};

class ViewerStatusProvider : public ItemStatusProvider {
public:
    ItemStatusRef NewStatus() const override { return std::make_shared<ViewerStatus>(); }
};

} // namespace kavio
