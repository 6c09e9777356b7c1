// ViewerWindowStatus: the model of one folder window: where its content area
// stands on the screen and how large it is, which bars are shown, the side
// bar's width and its preview box's height, and the window's tabs (an
// ItemStatusTable of ViewerStatus histories). The window lays itself out from
// the rectangles computed here and writes its position and size back; the
// window's controller owns the status, stores it and restores it.
//
// Rectangles are Coordinates::sRect (x, y, w, h). GetContainerRect is in
// desktop coordinates (-1 for a position not known yet); the others are in
// the window's content coordinates, origin top-left, y downwards; a width or
// height of 0 stands for a hidden control.
//
// Class-wide defaults (bars, side bar, preview box, and the size of new
// windows once a window was made the standard) are handed to the preferences
// as a dictionary tagged "sig:ViewerWindowStatus:Defaults".
//
// Stored form (ArchiveAsDict): a dictionary tagged "class:ViewerWindowStatus"
// with "ContainerLeft", "ContainerTop", "ContainerWidth", "ContainerHeight"
// (Int64), "SidebarVisible" (Boolean), "SidebarWidth" (Int64),
// "TabbarVisible", "ToolbarVisible" (Boolean), "PreviewboxSize" (Int64) and,
// with the tabs, "StatusTable" (the table's archive as a String of its bytes).
//
// A restored window is kept usable and visible: at least 200 x 150, wholly
// inside the available area of the screen that holds most of it (the primary
// screen when none does), and below the top of that area by 20 points.
//
// Main thread only, class-wide values included. What each operation raises
// is said at its declaration; the screens come from core/geometry/ScreenSource.
#pragma once

#include "core/geometry/Coordinates.h"
#include "model/KavioFolder.h"
#include "runtime/Variant.h"
#include "viewers/status/ItemStatusTable.h"
#include "viewers/status/ViewerStatus.h"

#include <cstdint>
#include <memory>

namespace kavio {

class ViewerWindowStatus;
using ViewerWindowStatusRef = std::shared_ptr<ViewerWindowStatus>;

class ViewerWindowStatus : public Object, public Archivable {
public:
    // The smallest size a restored window keeps.
    static constexpr int64_t kMinWidth = 200;
    static constexpr int64_t kMinHeight = 150;

    // One tab with one new ViewerStatus; bars, side bar and preview box from
    // the class-wide defaults; no position yet. The size is the default size
    // once a window was made the standard (clamped to the main screen's
    // available area), else 70 % x 80 % of that area.
    ViewerWindowStatus();
    // Writes "Closed" to the developer log.
    ~ViewerWindowStatus() override;

    QString FullTypeName() const override { return QStringLiteral("ViewerWindowStatus"); }

    int64_t ContainerLeft = -1;
    int64_t ContainerTop = -1;
    int64_t ContainerWidth = 980;
    int64_t ContainerHeight = 720;
    bool ToolbarVisible = true;
    bool TabbarVisible = true;
    bool SidebarVisible = true;
    int64_t SidebarWidth = 240;
    bool Closed = false; // kept for the owner; nothing here sets it
    int64_t PreviewboxSize = 250;

    // --- layout, computed from the fields on every call
    Coordinates::sRect GetContainerRect() const;
    Coordinates::sRect GetToolbarRect() const;
    Coordinates::sRect GetTabbarRect() const;
    Coordinates::sRect GetSidebarRect() const;
    Coordinates::sRect GetPanelRect() const;
    Coordinates::sRect GetScrollYRect() const;

    // --- tabs
    // The table itself (not a copy). Never nullptr.
    const ItemStatusTableRef& StatusTable() const { return statusTable_; }
    // The current tab's current status; nullptr when there is none. Raises
    // TypeMismatchException when it is not a ViewerStatus.
    ViewerStatusRef GetStatus() const;
    // The current status's folder; a new empty folder object when there is
    // none (never nullptr, never raises).
    KavioFolderRef GetFolder() const;
    // A new table of one new tab in place of the old one.
    void ClearTable();

    // --- stored form
    DictionaryRef ArchiveAsDict(bool withTabs) const;
    // Restores from a window archive; nullptr changes nothing. The fields are
    // read in stored order up to the first one missing or of the wrong kind;
    // the window is then kept on screen; "StatusTable", when present,
    // replaces the tabs unless it cannot be restored (then logged, and the
    // tabs stay). Never raises.
    void InitWithArchiveDict(const DictionaryRef& archive);
    QByteArray Archive() const override;
    // Raises TypeMismatchException for an archive without the
    // "class:ViewerWindowStatus" tag, and what the archive reader raises for
    // a damaged one; bytes that are no dictionary archive change nothing.
    void InitWithArchive(const QByteArray& archive) override;

    // --- class-wide defaults
    // Copies this window's size, bars, side bar and preview box into the
    // defaults, and from then on new windows take that size; with `withTab`,
    // also the current tab's display settings (raises NilObjectException when
    // there is no current status).
    void ToDefault(bool withTab);
    // Tagged "sig:ViewerWindowStatus:Defaults", in stored order; with
    // `withTab`, "ViewerStatus" holds ViewerStatus::GetDefaults().
    static DictionaryRef GetDefaults(bool withTab);
    // Reads such a dictionary; nullptr or another tag changes nothing. The
    // values are read in stored order up to the first one missing or of the
    // wrong kind; reading both sizes makes them the size of new windows. A
    // "ViewerStatus" that is no dictionary is logged and ignored. Never raises.
    static void SetDefaults(const DictionaryRef& defaults);

    static int64_t DefaultContainerWidth();
    static void SetDefaultContainerWidth(int64_t width);
    static int64_t DefaultContainerHeight();
    static void SetDefaultContainerHeight(int64_t height);
    static int64_t DefaultPreviwboxSize();
    static void SetDefaultPreviwboxSize(int64_t size);
    static bool DefaultSidebarVisible();
    static void SetDefaultSidebarVisible(bool visible);
    static int64_t DefaultSidebarWidth();
    static void SetDefaultSidebarWidth(int64_t width);
    static bool DefaultTabbarVisible();
    static void SetDefaultTabbarVisible(bool visible);
    static bool DefaultToolbarVisible();
    static void SetDefaultToolbarVisible(bool visible);
    // The start values, new windows sized from the screen again (for tests).
    static void ResetDefaults();

private:
    // Bounds the restored position and size (see the file comment).
    void PrKeepOnScreen();

    ItemStatusTableRef statusTable_;
};

} // namespace kavio
