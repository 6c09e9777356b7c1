// The class-wide defaults of ViewerWindowStatus and the placing of restored
// and new windows on the screens.
#include "viewers/status/ViewerWindowDefaults.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/geometry/ScreenSource.h"
#include "viewers/status/StoredValue.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <algorithm>
#include <cmath>

namespace kavio {

namespace WindowDefaults {

namespace {

// Space left above a window for its title bar.
constexpr int64_t kTitleSpace = 20;
// Stored positions and sizes farther out than this are taken as this far:
// no screen is that large, and sums of them stay far from overflowing.
constexpr int64_t kFar = int64_t(1) << 40;

int64_t Near(int64_t v) { return std::clamp(v, -kFar, kFar); }

// The screen limit is applied first and the minimum last, so on a very small screen the minimum
// wins. With an available area of 1920 x 1040, a wanted 3000 x 2000 becomes 1920 x 1020, while 980
// x 720 stays as it is.
Size Fitted(int64_t w, int64_t h, const Coordinates::sRect& area) {
    return {std::max(ViewerWindowStatus::kMinWidth, std::min(w, area.w)),
            std::max(ViewerWindowStatus::kMinHeight, std::min(h, area.h - kTitleSpace))};
}

} // namespace

Values& Shared() {
    static Values values;
    return values;
}

Size NewWindowSize() {
    const Coordinates::sRect area = Screens::Main().available;
    const Values& d = Shared();
    if (d.sizeChosen) return Fitted(d.containerWidth, d.containerHeight, area);
    // Truncated, not rounded: an area of 1366 x 768 gives 956 x 614. This result does not pass
    // through Fitted, so no minimum applies to it.
    return {int64_t(std::trunc(double(area.w) * 0.7)), int64_t(std::trunc(double(area.h) * 0.8))};
}

Coordinates::sRect KeepOnScreen(const Coordinates::sRect& content) {
    const Coordinates::sRect r{Near(content.x), Near(content.y), Near(content.w), Near(content.h)};
    // The screen is picked by the stored rectangle before resizing, because Fitted needs that
    // screen's area as its limit.
    const Coordinates::sRect area = Screens::Holding(r).available;
    const Size size = Fitted(r.w, r.h, area);
    // The top margin matches the height that Fitted leaves free: a content height of 1020 plus 20
    // fills an area of 1040. Change the two together, or a full-height window no longer fits.
    return Screens::MoveInside({r.x, r.y, size.w, size.h}, {0, kTitleSpace, 0, 0}, area);
}

} // namespace WindowDefaults

namespace {

const QString kViewerWindowDefaultsDefaultsWord = QStringLiteral("ViewerWindowStatus:Defaults");
const QString kViewerStatusKey = QStringLiteral("ViewerStatus");

} // namespace

// The sizeChosen flag is not written; SetDefaults derives it from the two size entries.
DictionaryRef ViewerWindowStatus::GetDefaults(bool withTab) {
    const WindowDefaults::Values& d = WindowDefaults::Shared();
    const DictionaryRef out = DictionaryServices::CreateSignedDict(kViewerWindowDefaultsDefaultsWord);
    out->SetValue(QStringLiteral("DefaultContainerHeight"), d.containerHeight);
    out->SetValue(QStringLiteral("DefaultContainerWidth"), d.containerWidth);
    // The spelling of this key is part of the stored form and must match the one in SetDefaults. A
    // mismatch would also stop the reading of the side bar, tab bar and tool bar entries that
    // follow it there.
    out->SetValue(QStringLiteral("DefaultPreviwboxSize"), d.previewboxSize);
    out->SetValue(QStringLiteral("DefaultSidebarVisible"), d.sidebarVisible);
    out->SetValue(QStringLiteral("DefaultSidebarWidth"), d.sidebarWidth);
    out->SetValue(QStringLiteral("DefaultTabbarVisible"), d.tabbarVisible);
    out->SetValue(QStringLiteral("DefaultToolbarVisible"), d.toolbarVisible);
    if (withTab) out->SetValue(kViewerStatusKey, Variant(ViewerStatus::GetDefaults()));
    return out;
}

void ViewerWindowStatus::SetDefaults(const DictionaryRef& defaults) {
    if (!defaults || !DictionaryServices::CheckSignedDict(defaults, kViewerWindowDefaultsDefaultsWord)) return;
    WindowDefaults::Values& d = WindowDefaults::Shared();
    using StoredValue::Boolean;
    using StoredValue::Int64;
    // The order of this list matters: reading stops at the first missing or wrong entry, and the
    // count returned is used below. Each reader converts before it assigns, so a refused value
    // leaves its field unchanged.
    const int read = StoredValue::ReadInOrder(
        defaults,
        {
            {QStringLiteral("DefaultContainerHeight"), [&d](const Variant& v) { d.containerHeight = Int64(v); }},
            {QStringLiteral("DefaultContainerWidth"), [&d](const Variant& v) { d.containerWidth = Int64(v); }},
            {QStringLiteral("DefaultPreviwboxSize"), [&d](const Variant& v) { d.previewboxSize = Int64(v); }},
            {QStringLiteral("DefaultSidebarVisible"), [&d](const Variant& v) { d.sidebarVisible = Boolean(v); }},
            {QStringLiteral("DefaultSidebarWidth"), [&d](const Variant& v) { d.sidebarWidth = Int64(v); }},
            {QStringLiteral("DefaultTabbarVisible"), [&d](const Variant& v) { d.tabbarVisible = Boolean(v); }},
            {QStringLiteral("DefaultToolbarVisible"), [&d](const Variant& v) { d.toolbarVisible = Boolean(v); }},
        },
        QStringLiteral("ViewerWindowStatus"));
    // Two or more means that height and width, the first two fields, were both read. With the
    // width missing the count is 1: the new height is kept, but the flag stays as it was. Putting
    // another field ahead of them would break this test.
    if (read >= 2) d.sizeChosen = true;
    // Looked at however many window entries were read, so a damaged window entry does not cost the
    // tab defaults.
    if (!defaults->HasKey(kViewerStatusKey)) return;
    const Variant tab = defaults->Value(kViewerStatusKey);
    if (const DictionaryRef tabDefaults = tab.DictionaryValue()) {
        ViewerStatus::SetDefaults(tabDefaults);
    } else {
        ErrMng::LogError(QStringLiteral("ViewerWindowStatus"), QStringLiteral("ViewerStatus defaults are no dictionary -- ignored"));
    }
}

int64_t ViewerWindowStatus::DefaultContainerWidth() { return WindowDefaults::Shared().containerWidth; }
// Leaves sizeChosen alone; NewWindowSize uses this width only while that flag is set.
void ViewerWindowStatus::SetDefaultContainerWidth(int64_t width) { WindowDefaults::Shared().containerWidth = width; }
int64_t ViewerWindowStatus::DefaultContainerHeight() { return WindowDefaults::Shared().containerHeight; }
void ViewerWindowStatus::SetDefaultContainerHeight(int64_t height) { WindowDefaults::Shared().containerHeight = height; }
int64_t ViewerWindowStatus::DefaultPreviwboxSize() { return WindowDefaults::Shared().previewboxSize; }
void ViewerWindowStatus::SetDefaultPreviwboxSize(int64_t size) { WindowDefaults::Shared().previewboxSize = size; }
bool ViewerWindowStatus::DefaultSidebarVisible() { return WindowDefaults::Shared().sidebarVisible; }
void ViewerWindowStatus::SetDefaultSidebarVisible(bool visible) { WindowDefaults::Shared().sidebarVisible = visible; }
int64_t ViewerWindowStatus::DefaultSidebarWidth() { return WindowDefaults::Shared().sidebarWidth; }
void ViewerWindowStatus::SetDefaultSidebarWidth(int64_t width) { WindowDefaults::Shared().sidebarWidth = width; }
bool ViewerWindowStatus::DefaultTabbarVisible() { return WindowDefaults::Shared().tabbarVisible; }
void ViewerWindowStatus::SetDefaultTabbarVisible(bool visible) { WindowDefaults::Shared().tabbarVisible = visible; }
bool ViewerWindowStatus::DefaultToolbarVisible() { return WindowDefaults::Shared().toolbarVisible; }
void ViewerWindowStatus::SetDefaultToolbarVisible(bool visible) { WindowDefaults::Shared().toolbarVisible = visible; }
// Also clears sizeChosen, so new windows go back to a share of the main screen. The defaults kept
// by ViewerStatus are separate and stay.
void ViewerWindowStatus::ResetDefaults() { WindowDefaults::Shared() = WindowDefaults::Values{}; }

} // namespace kavio
