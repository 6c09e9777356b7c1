/*
 * Holds the place, size and sidebar of one picture window together with its table of tabs, and
 * turns them into a dictionary and back. The window size is kept here and also written to
 * PictureViewerSettings, while tab size, guide, tab bar and toolbar are read from and written to
 * those settings alone, so setting or restoring them here changes what every reader of the
 * settings gets. The layout rectangles are worked out anew on each call, each building on the one
 * above it: toolbar, tab bar, sidebar, then panel and scroll bar. Restoring goes through the same
 * setters, and the tabs are read into a new table that replaces the current one only when reading
 * raised nothing.
 */
#include "viewers/status/PictureWindowStatus.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "runtime/RuntimeException.h"
#include "viewers/PictureViewerSettings.h"
#include "viewers/status/StoredValue.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kavio {

namespace {

const QString kPictureWindowSender = QStringLiteral("PictureWindowStatus");
// Both the writing and the reading of the stored form use this key; with another text, the tabs of
// windows stored earlier would no longer be found.
const QString kPictureStatusTable = QStringLiteral("StatusTable");

// The provider decides which kind of status the table makes for a new tab; GetStatus relies on it
// being PictureViewerStatus.
ItemStatusTableRef NewPictureTable() {
    return std::make_shared<ItemStatusTable>(std::make_shared<PictureViewerStatusProvider>());
}

} // namespace

// The minimum is applied here and not in the setters. As the setters also write to the settings, a
// default below the minimum is replaced there by the raised value as soon as a window status is
// made.
PictureWindowStatus::PictureWindowStatus() : statusTable_(NewPictureTable()) {
    SetContainerHeight(std::max(kMinHeight, PictureViewerSettings::DefaultWindowHeight()));
    SetContainerWidth(std::max(kMinWidth, PictureViewerSettings::DefaultWindowWidth()));
}

PictureWindowStatus::~PictureWindowStatus() {
    LogMng::AddToLog(QStringLiteral("PictureViewerWindowStatus"), QStringLiteral("Closed"));
}

// Takes the width as given, with no lower limit, and makes it the default for window statuses
// created later. This also holds for a width read from an archive.
void PictureWindowStatus::SetContainerWidth(int64_t width) {
    containerWidth_ = width;
    PictureViewerSettings::SetDefaultWindowWidth(width);
}

void PictureWindowStatus::SetContainerHeight(int64_t height) {
    containerHeight_ = height;
    PictureViewerSettings::SetDefaultWindowHeight(height);
}

// The setting is a number: 0 means large tabs, and any other value reads as small, though only 1
// is written for it.
bool PictureWindowStatus::IsTabSizeLarge() const { return PictureViewerSettings::TabSize() == 0; }
void PictureWindowStatus::SetIsTabSizeLarge(bool large) { PictureViewerSettings::SetTabSize(large ? 0 : 1); }
bool PictureWindowStatus::GuideVisible() const { return PictureViewerSettings::ShouldShowGuide(); }
void PictureWindowStatus::SetGuideVisible(bool visible) { PictureViewerSettings::SetShouldShowGuide(visible); }
bool PictureWindowStatus::TabBarVisible() const { return PictureViewerSettings::ShouldUseTab(); }
void PictureWindowStatus::SetTabBarVisible(bool visible) { PictureViewerSettings::SetShouldUseTab(visible); }
bool PictureWindowStatus::ToolBarVisible() const { return PictureViewerSettings::ShouldUseToolbar(); }
void PictureWindowStatus::SetToolBarVisible(bool visible) { PictureViewerSettings::SetShouldUseToolbar(visible); }

// ---------------------------------------------------------------- layout

Coordinates::sRect PictureWindowStatus::GetContainerRect() const {
    return {ContainerLeft, ContainerTop, containerWidth_, containerHeight_};
}

Coordinates::sRect PictureWindowStatus::GetToolbarRect() const {
    // A hidden toolbar has height 0, so the tab bar, placed at y + h, moves up to 0.
    return ToolBarVisible() ? Coordinates::sRect{0, 0, containerWidth_, 42} : Coordinates::sRect{0, 0, 0, 0};
}

// Even when hidden, the bar keeps its top, because the sidebar starts at this rectangle's y + h.
// With the toolbar shown, the top is 42, so the sidebar starts at 90 below large tabs, at 65 below
// small ones and at 42 without a tab bar. Only a count of exactly 1 hides the bar; an empty table
// does not.
Coordinates::sRect PictureWindowStatus::GetTabbarRect() const {
    const Coordinates::sRect toolbar = GetToolbarRect();
    const int64_t top = toolbar.y + toolbar.h;
    // The tab count is asked only when both switches are on.
    const bool shown = TabBarVisible() && !(PictureViewerSettings::ShouldHidePanelWhenTabCountIs1() &&
                                            statusTable_->StackCount() == 1);
    if (!shown) return {0, top, 0, 0};
    return {0, top, containerWidth_, IsTabSizeLarge() ? 48 : 23};
}

Coordinates::sRect PictureWindowStatus::GetSidebarRect() const {
    const Coordinates::sRect tabbar = GetTabbarRect();
    const int64_t top = tabbar.y + tabbar.h;
    return {0, top, SidebarVisible ? SidebarWidth : 0, containerHeight_ - top};
}

Coordinates::sRect PictureWindowStatus::GetPanelRect() const {
    const Coordinates::sRect sidebar = GetSidebarRect();
    return {sidebar.x + sidebar.w, sidebar.y, containerWidth_, containerHeight_ - sidebar.y};
}

// A strip 16 wide at the right edge that starts below the bars and stops 16 short of the bottom.
// In a window of 800 x 600 whose bars end at 90, it is x 784, y 90, w 16, h 494.
Coordinates::sRect PictureWindowStatus::GetScrollYRect() const {
    const int64_t top = GetSidebarRect().y;
    return {containerWidth_ - 16, top, 16, containerHeight_ - top - 16};
}

// ---------------------------------------------------------------- tabs

PictureViewerStatusRef PictureWindowStatus::GetStatus() const {
    const ItemStatusRef current = statusTable_->CrStatus();
    // Having no current tab is a normal state and gives nullptr; only a tab of another kind
    // raises.
    if (!current) return nullptr;
    auto status = std::dynamic_pointer_cast<PictureViewerStatus>(current);
    if (!status) throw TypeMismatchException(QStringLiteral("the current tab status is no PictureViewerStatus"));
    return status;
}

// An exception from GetStatus is logged and not passed on. No current tab, a tab without a file
// and a failure all end in a new file object made from an empty FolderItem, so a caller cannot
// tell them apart by the result.
KavioFileRef PictureWindowStatus::GetFile() const {
    try {
        const PictureViewerStatusRef status = GetStatus();
        if (status && status->File) return status->File;
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureWindowSender, QStringLiteral("GetFile:") + ErrMng::MessageOf(e));
    }
    return KavioFile::New(FolderItem());
}

// Puts a new table in place instead of emptying the old one, so whoever still holds the old table
// keeps its tabs.
void PictureWindowStatus::ClearTable() { statusTable_ = NewPictureTable(); }

// ---------------------------------------------------------------- stored form

DictionaryRef PictureWindowStatus::ArchiveAsDict(bool withTabs) const {
    const DictionaryRef d = DictionaryServices::CreateSignedDict(*this);
    d->SetValue(QStringLiteral("ContainerLeft"), ContainerLeft);
    d->SetValue(QStringLiteral("ContainerTop"), ContainerTop);
    d->SetValue(QStringLiteral("ContainerWidth"), containerWidth_);
    d->SetValue(QStringLiteral("ContainerHeight"), containerHeight_);
    d->SetValue(QStringLiteral("SidebarVisible"), SidebarVisible);
    d->SetValue(QStringLiteral("SidebarWidth"), SidebarWidth);
    // These three switches come from the shared settings, so the archive records their state at
    // the time of writing, and restoring it sets them for the other windows too.
    d->SetValue(QStringLiteral("TabbarVisible"), TabBarVisible());
    d->SetValue(QStringLiteral("ToolbarVisible"), ToolBarVisible());
    d->SetValue(QStringLiteral("GuideVisible"), GuideVisible());
    d->SetValue(QStringLiteral("PreviewboxSize"), int64_t(0));
    // Without tabs the key is left out altogether, which InitWithArchiveDict takes as a sign to
    // leave the current tab table alone.
    if (withTabs) d->SetValue(kPictureStatusTable, Variant::FromBytes(statusTable_->Archive()));
    return d;
}

void PictureWindowStatus::InitWithArchiveDict(const DictionaryRef& archive) {
    if (!archive) return;
    using StoredValue::Boolean;
    using StoredValue::Int64;
    // Each key in turn; a missing one keeps its value, a value of the wrong
    // kind ends the fields (the tabs are still read).
    const std::vector<std::pair<QString, std::function<void(const Variant&)>>> fields = {
        {QStringLiteral("ContainerLeft"), [this](const Variant& v) { ContainerLeft = Int64(v); }},
        {QStringLiteral("ContainerTop"), [this](const Variant& v) { ContainerTop = Int64(v); }},
        {QStringLiteral("ContainerWidth"), [this](const Variant& v) { SetContainerWidth(Int64(v)); }},
        {QStringLiteral("ContainerHeight"), [this](const Variant& v) { SetContainerHeight(Int64(v)); }},
        {QStringLiteral("SidebarVisible"), [this](const Variant& v) { SidebarVisible = Boolean(v); }},
        {QStringLiteral("SidebarWidth"), [this](const Variant& v) { SidebarWidth = Int64(v); }},
        {QStringLiteral("TabbarVisible"), [this](const Variant& v) { SetTabBarVisible(Boolean(v)); }},
        {QStringLiteral("ToolbarVisible"), [this](const Variant& v) { SetToolBarVisible(Boolean(v)); }},
        {QStringLiteral("GuideVisible"), [this](const Variant& v) { SetGuideVisible(Boolean(v)); }},
    };
    try {
        // The order of the list matters when a value is of the wrong kind: if SidebarVisible
        // fails, the position and size before it are already set, while SidebarWidth and the three
        // switches keep their values.
        for (const auto& [key, read] : fields) {
            if (archive->HasKey(key)) read(archive->Value(key));
        }
    } catch (const std::exception& e) {
        LogMng::AddToLog(kPictureWindowSender, QStringLiteral("fields not read: ") + ErrMng::MessageOf(e));
    }
    if (!archive->HasKey(kPictureStatusTable)) return;
    // Reading into a separate table keeps the current tabs intact if the stored ones fail halfway.
    const ItemStatusTableRef fresh = NewPictureTable();
    try {
        fresh->InitWithArchive(StoredValue::Bytes(archive->Value(kPictureStatusTable)));
        statusTable_ = fresh;
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureWindowSender, QStringLiteral("StatusTable not restored:") + ErrMng::MessageOf(e));
    }
}

QByteArray PictureWindowStatus::Archive() const {
    return DictionaryServices::Dictionary_Description(ArchiveAsDict(true));
}

void PictureWindowStatus::InitWithArchive(const QByteArray& archive) {
    InitWithArchiveDict(DictionaryServices::InitSignedDictWithArchive(*this, archive));
}

// Makes this window's size the default again, which another window may have changed since. With
// withTab, the current tab is reset as well; the size has already been written when a missing tab
// raises.
void PictureWindowStatus::ToDefault(bool withTab) {
    PictureViewerSettings::SetDefaultWindowHeight(containerHeight_);
    PictureViewerSettings::SetDefaultWindowWidth(containerWidth_);
    if (!withTab) return;
    const ItemStatusRef current = statusTable_->CrStatus();
    if (!current) throw NilObjectException(QStringLiteral("PictureWindowStatus.ToDefault: no current tab status"));
    current->ToDefault();
}

} // namespace kavio
