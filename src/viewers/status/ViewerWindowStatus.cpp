/*
 * Holds the state behind one viewer window and turns it into control rectangles, a stored
 * dictionary and class-wide defaults. The rectangles form a chain, each starting where the one
 * before ends, so hiding one bar moves those below it. Construction takes values from the shared
 * defaults, and ToDefault writes them back there. Archiving and restoring use the same keys; a
 * restore sets the plain fields, bounds them to the screen and then swaps in the tabs. The tabs
 * live in a table held by shared pointer, which is replaced whole and not emptied in place.
 */
#include "viewers/status/ViewerWindowStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "runtime/RuntimeException.h"
#include "viewers/status/StoredValue.h"
#include "viewers/status/ViewerWindowDefaults.h"

namespace kavio {

namespace {

const QString kViewerWindowStatusSender = QStringLiteral("ViewerWindowStatus");
// Writing, the presence check and reading in this file share this key, so they cannot drift apart.
const QString kStatusTable = QStringLiteral("StatusTable");

// Each table gets a provider of its own. The constructor, ClearTable and the restore all build
// their table here, so they start from the same state.
ItemStatusTableRef NewTable() { return std::make_shared<ItemStatusTable>(std::make_shared<ViewerStatusProvider>()); }

} // namespace

// The position is not set here and stays at -1, which stands for not known yet. Width and height
// come from NewWindowSize and not straight from the shared values, because the size may have to be
// worked out from the screen.
ViewerWindowStatus::ViewerWindowStatus() : statusTable_(NewTable()) {
    const WindowDefaults::Values& d = WindowDefaults::Shared();
    const WindowDefaults::Size size = WindowDefaults::NewWindowSize();
    ContainerWidth = size.w;
    ContainerHeight = size.h;
    PreviewboxSize = d.previewboxSize;
    SidebarVisible = d.sidebarVisible;
    SidebarWidth = d.sidebarWidth;
    TabbarVisible = d.tabbarVisible;
    ToolbarVisible = d.toolbarVisible;
}

// Logged when the last shared reference goes, which need not be the moment the window closes; the
// Closed field plays no part.
ViewerWindowStatus::~ViewerWindowStatus() { LogMng::AddToLog(kViewerWindowStatusSender, QStringLiteral("Closed")); }

// ---------------------------------------------------------------- layout

Coordinates::sRect ViewerWindowStatus::GetContainerRect() const {
    return {ContainerLeft, ContainerTop, ContainerWidth, ContainerHeight};
}

Coordinates::sRect ViewerWindowStatus::GetToolbarRect() const {
    return ToolbarVisible ? Coordinates::sRect{0, 0, ContainerWidth, 58} : Coordinates::sRect{0, 0, 0, 0};
}

// A hidden tab bar still reports its top, because the side bar is placed at top plus height. With
// the toolbar shown that top is 58, without it 0.
Coordinates::sRect ViewerWindowStatus::GetTabbarRect() const {
    const Coordinates::sRect toolbar = GetToolbarRect();
    const int64_t top = toolbar.y + toolbar.h;
    return TabbarVisible ? Coordinates::sRect{0, top, ContainerWidth, 23} : Coordinates::sRect{0, top, 0, 0};
}

// With both bars shown the top is 58 + 23 = 81, so a container 720 high leaves 639. A hidden side
// bar keeps its top and height and only its width becomes 0, as the panel and the scroll bar take
// their top from here.
Coordinates::sRect ViewerWindowStatus::GetSidebarRect() const {
    const Coordinates::sRect tabbar = GetTabbarRect();
    const int64_t top = tabbar.y + tabbar.h;
    return {0, top, SidebarVisible ? SidebarWidth : 0, ContainerHeight - top};
}

// Leaves 10 points after the side bar and 17 at the right, 16 of them for the scroll bar. A
// container 980 wide with a side bar of 240 gives left 250 and width 713, so the panel ends at 963
// and the scroll bar starts at 964.
Coordinates::sRect ViewerWindowStatus::GetPanelRect() const {
    const Coordinates::sRect sidebar = GetSidebarRect();
    const int64_t left = sidebar.x + sidebar.w + 10;
    return {left, sidebar.y, ContainerWidth - left - 17, ContainerHeight - sidebar.y};
}

// Stops 16 points above the bottom, leaving the corner free: for a height of 720 and a top of 81
// it is 623 high.
Coordinates::sRect ViewerWindowStatus::GetScrollYRect() const {
    const int64_t top = GetSidebarRect().y;
    return {ContainerWidth - 16, top, 16, ContainerHeight - 16 - top};
}

// ---------------------------------------------------------------- tabs

ViewerStatusRef ViewerWindowStatus::GetStatus() const {
    const ItemStatusRef current = statusTable_->CrStatus();
    if (!current) return nullptr;
    auto status = std::dynamic_pointer_cast<ViewerStatus>(current);
    if (!status) throw TypeMismatchException(QStringLiteral("the current tab status is no ViewerStatus"));
    return status;
}

// A status of the wrong type makes GetStatus raise; that is logged here and then treated like a
// missing folder, so callers need no null check.
KavioFolderRef ViewerWindowStatus::GetFolder() const {
    try {
        const ViewerStatusRef status = GetStatus();
        if (status && status->Folder) return status->Folder;
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewerWindowStatusSender, QStringLiteral("GetFolder:") + ErrMng::MessageOf(e));
    }
    return KavioFolder::New(FolderItem(), nullptr, false);
}

// Code that copied the old table's reference keeps the old table alive and no longer sees this
// window's tabs.
void ViewerWindowStatus::ClearTable() { statusTable_ = NewTable(); }

// ---------------------------------------------------------------- stored form

DictionaryRef ViewerWindowStatus::ArchiveAsDict(bool withTabs) const {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(QStringLiteral("ContainerLeft"), ContainerLeft);
    d->SetValue(QStringLiteral("ContainerTop"), ContainerTop);
    d->SetValue(QStringLiteral("ContainerWidth"), ContainerWidth);
    d->SetValue(QStringLiteral("ContainerHeight"), ContainerHeight);
    d->SetValue(QStringLiteral("SidebarVisible"), SidebarVisible);
    d->SetValue(QStringLiteral("SidebarWidth"), SidebarWidth);
    d->SetValue(QStringLiteral("TabbarVisible"), TabbarVisible);
    d->SetValue(QStringLiteral("ToolbarVisible"), ToolbarVisible);
    d->SetValue(QStringLiteral("PreviewboxSize"), PreviewboxSize);
    if (withTabs) d->SetValue(kStatusTable, Variant::FromBytes(statusTable_->Archive()));
    return d;
}

void ViewerWindowStatus::InitWithArchiveDict(const DictionaryRef& archive) {
    if (!archive) return;
    using StoredValue::Boolean;
    using StoredValue::Int64;
    // Reading stops at the first missing or unfit value: without SidebarWidth, the five fields
    // before it are restored and the later ones keep their present values. A new key therefore
    // belongs at the end, or older archives would lose the fields after it.
    StoredValue::ReadInOrder(archive,
                             {
                                 {QStringLiteral("ContainerLeft"), [this](const Variant& v) { ContainerLeft = Int64(v); }},
                                 {QStringLiteral("ContainerTop"), [this](const Variant& v) { ContainerTop = Int64(v); }},
                                 {QStringLiteral("ContainerWidth"), [this](const Variant& v) { ContainerWidth = Int64(v); }},
                                 {QStringLiteral("ContainerHeight"), [this](const Variant& v) { ContainerHeight = Int64(v); }},
                                 {QStringLiteral("SidebarVisible"), [this](const Variant& v) { SidebarVisible = Boolean(v); }},
                                 {QStringLiteral("SidebarWidth"), [this](const Variant& v) { SidebarWidth = Int64(v); }},
                                 {QStringLiteral("TabbarVisible"), [this](const Variant& v) { TabbarVisible = Boolean(v); }},
                                 {QStringLiteral("ToolbarVisible"), [this](const Variant& v) { ToolbarVisible = Boolean(v); }},
                                 {QStringLiteral("PreviewboxSize"), [this](const Variant& v) { PreviewboxSize = Int64(v); }},
                             },
                             kViewerWindowStatusSender);
    // Must come before the tab section, which can return early, and after the fields, which may
    // hold a position from another screen layout.
    PrKeepOnScreen();
    if (!archive->HasKey(kStatusTable)) return;
    // Filled apart from the live table, so an archive that fails halfway leaves the present tabs
    // untouched.
    const ItemStatusTableRef fresh = NewTable();
    try {
        fresh->InitWithArchive(StoredValue::Bytes(archive->Value(kStatusTable)));
        statusTable_ = fresh;
    } catch (const std::exception& e) {
        ErrMng::LogError(kViewerWindowStatusSender, QStringLiteral("StatusTable not restored:") + ErrMng::MessageOf(e));
    }
}

void ViewerWindowStatus::PrKeepOnScreen() {
    const Coordinates::sRect kept =
        WindowDefaults::KeepOnScreen({ContainerLeft, ContainerTop, ContainerWidth, ContainerHeight});
    ContainerLeft = kept.x;
    ContainerTop = kept.y;
    ContainerWidth = kept.w;
    ContainerHeight = kept.h;
}

QByteArray ViewerWindowStatus::Archive() const {
    return DictionaryServices::Dictionary_Description(ArchiveAsDict(true));
}

// The reader runs outside the try block of InitWithArchiveDict, so its exceptions reach the
// caller. A null dictionary from it changes nothing.
void ViewerWindowStatus::InitWithArchive(const QByteArray& archive) {
    InitWithArchiveDict(DictionaryServices::InitSignedDictWithArchive(*this, archive));
}

// ---------------------------------------------------------------- defaults

void ViewerWindowStatus::ToDefault(bool withTab) {
    WindowDefaults::Values& d = WindowDefaults::Shared();
    d.containerHeight = ContainerHeight;
    d.containerWidth = ContainerWidth;
    d.previewboxSize = PreviewboxSize;
    d.sidebarVisible = SidebarVisible;
    d.sidebarWidth = SidebarWidth;
    d.tabbarVisible = TabbarVisible;
    d.toolbarVisible = ToolbarVisible;
    // Marks the stored size as chosen, so new windows take it instead of one derived from the
    // screen.
    d.sizeChosen = true;
    if (!withTab) return;
    const ItemStatusRef current = statusTable_->CrStatus();
    if (!current) throw NilObjectException(QStringLiteral("ViewerWindowStatus.ToDefault: no current tab status"));
    current->ToDefault();
}

} // namespace kavio
