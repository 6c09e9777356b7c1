// PictureWindowStatus: the model of one picture window, the twin of the
// folder window's ViewerWindowStatus: where its content area stands and how
// large it is, its side-bar values, and its tabs (an ItemStatusTable of
// PictureViewerStatus histories). The window lays itself out from the
// rectangles computed here and writes its position and size back.
//
// Unlike the folder twin, the bar and guide flags are not the window's own:
// they read and write the shared picture-viewer settings, so every picture
// window shows the same tab bar, tool bar, guide and tab size. Setting a
// window's width or height also makes it the size of the next new window.
// A new window is max(300, the settings' width) x max(400, their height),
// with no position yet (-1, -1).
//
// Rectangles are Coordinates::sRect (x, y, w, h), with W x H the container:
//   toolbar  (0, 0, W, 42) when shown, else all 0
//   tab bar  (0, T, W, 48 large / 23 small) when shown, else (0, T, 0, 0);
//            T is the toolbar's bottom. Hidden also with one tab while
//            ShouldHidePanelWhenTabCountIs1 is on.
//   side bar (0, B, SidebarWidth or 0, H - B); B is the tab bar's bottom
//   panel    (side bar's right, B, W, H - B)
//   scroll   (W - 16, B, 16, H - B - 16)
//
// Stored form (ArchiveAsDict): a dictionary tagged "class:PictureWindowStatus"
// with "ContainerLeft", "ContainerTop", "ContainerWidth", "ContainerHeight"
// (Int64), "SidebarVisible" (Boolean), "SidebarWidth" (Int64),
// "TabbarVisible", "ToolbarVisible", "GuideVisible" (Boolean, the shared
// settings), "PreviewboxSize" (always 0) and, with the tabs, "StatusTable"
// (the table's archive as a String of its bytes). A restore keeps a missing
// key's value and reads the rest, applies no screen bounds, and changes the
// shared settings through the flags and the size.
//
// Main thread only. What each operation raises is said at its declaration.
#pragma once

#include "core/geometry/Coordinates.h"
#include "model/KavioFile.h"
#include "runtime/Variant.h"
#include "viewers/status/ItemStatusTable.h"
#include "viewers/status/PictureViewerStatus.h"

#include <cstdint>
#include <memory>

namespace kavio {

class PictureWindowStatus;
using PictureWindowStatusRef = std::shared_ptr<PictureWindowStatus>;

class PictureWindowStatus : public Object, public Archivable {
public:
    static constexpr int64_t kMinWidth = 300;
    static constexpr int64_t kMinHeight = 400;

    // One tab with one new PictureViewerStatus; the size from the settings
    // (raised to the minimum, which the settings then hold too).
    PictureWindowStatus();
    // Writes "Closed" under "PictureViewerWindowStatus" to the developer log.
    ~PictureWindowStatus() override;

    QString FullTypeName() const override { return QStringLiteral("PictureWindowStatus"); }

    int64_t ContainerLeft = -1;
    int64_t ContainerTop = -1;
    bool SidebarVisible = false;
    int64_t SidebarWidth = 200;
    bool Closed = false; // kept for the owner; nothing here sets it

    int64_t ContainerWidth() const { return containerWidth_; }
    // Also the settings' default window width.
    void SetContainerWidth(int64_t width);
    int64_t ContainerHeight() const { return containerHeight_; }
    // Also the settings' default window height.
    void SetContainerHeight(int64_t height);

    // --- the shared settings
    bool IsTabSizeLarge() const;
    void SetIsTabSizeLarge(bool large);
    bool GuideVisible() const;
    void SetGuideVisible(bool visible);
    bool TabBarVisible() const;
    void SetTabBarVisible(bool visible);
    bool ToolBarVisible() const;
    void SetToolBarVisible(bool visible);

    // --- layout, computed on every call
    Coordinates::sRect GetContainerRect() const;
    Coordinates::sRect GetToolbarRect() const;
    Coordinates::sRect GetTabbarRect() const;
    Coordinates::sRect GetSidebarRect() const;
    Coordinates::sRect GetPanelRect() const;
    Coordinates::sRect GetScrollYRect() const;

    // --- tabs
    // The table itself. Never nullptr.
    const ItemStatusTableRef& StatusTable() const { return statusTable_; }
    // The current tab's current status; nullptr when there is none. Raises
    // TypeMismatchException for a status of another kind.
    PictureViewerStatusRef GetStatus() const;
    // The current status's file; a new file object on no item when there is
    // none (never nullptr, never raises).
    KavioFileRef GetFile() const;
    // A new table of one new tab in place of the old one.
    void ClearTable();

    // --- stored form
    // Raises what a tab's status raises while it is archived.
    DictionaryRef ArchiveAsDict(bool withTabs) const;
    // nullptr changes nothing. A table that cannot be restored is logged and
    // the tabs stay. Never raises.
    void InitWithArchiveDict(const DictionaryRef& archive);
    QByteArray Archive() const override;
    // Raises TypeMismatchException for an archive without the
    // "class:PictureWindowStatus" tag.
    void InitWithArchive(const QByteArray& archive) override;

    // Makes this window's size the size of new windows; with `withTab` the
    // current status's ToDefault too (NilObjectException when there is none).
    void ToDefault(bool withTab);

private:
    int64_t containerWidth_ = 800;
    int64_t containerHeight_ = 600;
    ItemStatusTableRef statusTable_;
};

} // namespace kavio
