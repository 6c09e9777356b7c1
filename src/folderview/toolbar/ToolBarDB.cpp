// ToolBarDB: construction, the list of items and the registered bars.
#include "folderview/toolbar/ToolBarDB.h"

#include "core/errors/ErrMng.h"
#include "folderview/toolbar/ToolBarAnimater.h"
#include "style/KavioStyleGraphics.h"

#include <algorithm>

namespace kavio {

namespace {

template <class List, class T>
auto FindIn(List& list, const T& value) {
    return std::find(list.begin(), list.end(), value);
}

} // namespace

// The delegated constructor sets up the folder and the drawing object; this body then reads the
// entries at once, on the calling thread, and marks the store as loaded.
ToolBarDB::ToolBarDB(const KavioFolderRef& dataFolder, const QString& stylePackage)
    : ToolBarDB(dataFolder, stylePackage, Later{}) {
    if (!TBKF) return;
    loaded_ = true;
    for (const EntryFile& entry : ReadEntryFiles())
        Items.push_back(std::make_shared<ToolBarItemView>(FindTarget(entry), entry.entry));
    OrderItems();
}

ToolBarDB::ToolBarDB(const KavioFolderRef& dataFolder, const QString& stylePackage, Later)
    : TBKF(dataFolder), styleGraphics_(std::make_unique<KavioStyleGraphics>(stylePackage)) {
    ShouldOrderAuto = true;
}

ToolBarDB::~ToolBarDB() {
    // The animation points back to the store without owning it, so it must let go before the
    // members are destroyed.
    if (animater_) animater_->Close();
    // An exception leaving a destructor would end the program, so a failed renumbering is logged
    // instead.
    try {
        Renumber();
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("ToolBarDB"), e);
    }
}

KavioFolderRef ToolBarDB::DataFolder() const { return TBKF ? TBKF : KavioFolder::New(FolderItem()); }

void ToolBarDB::RegistView(ToolBarViewIF* bar) {
    if (!bar) return;
    for (const ToolBarBarRef& view : views_)
        if (view.Raw() == bar) return;
    views_.emplace_back(bar);
}

void ToolBarDB::ReleaseView(ToolBarViewIF* bar) {
    // Compares the raw address, as a bar whose widget is already gone can no longer be found
    // through Get.
    const auto it = std::find_if(views_.begin(), views_.end(), [bar](const ToolBarBarRef& v) { return v.Raw() == bar; });
    if (it != views_.end()) views_.erase(it);
}

bool ToolBarDB::HasBars() {
    // A bar whose widget went without releasing itself no longer counts.
    std::erase_if(views_, [](const ToolBarBarRef& v) { return !v.Get(); });
    return !views_.empty();
}

void ToolBarDB::UpdateAll() {
    // Works on a copy, since a redraw that registers or drops a bar would invalidate the iteration
    // over views_.
    const std::vector<ToolBarBarRef> views = views_;
    for (const ToolBarBarRef& view : views)
        if (ToolBarViewIF* bar = view.Get()) Update(bar);
}

ToolBarItemRef ToolBarDB::GetItemAtX(int64_t x, int64_t marginLeft) const {
    const int64_t at = x - marginLeft;
    // Both edges are exclusive. With a left margin of 257, an item at Left 0 and 40 wide is hit
    // from x 258 to 296; 257, 297 and the gap after it give nullptr.
    for (const ToolBarItemRef& item : Items)
        if (item && item->Left < at && at < item->Left + item->Width) return item;
    return nullptr;
}

void ToolBarDB::SelectItem(const ToolBarItemRef& item) {
    for (const ToolBarItemRef& each : Items)
        if (each) each->IsSelected = (each == item);
}

bool ToolBarDB::TakeOut(const ToolBarItemRef& item) {
    // Matches by identity, not by target: two items for the same file stay distinct. A null item
    // counts as not found.
    const auto it = item ? FindIn(Items, item) : Items.end();
    if (it == Items.end()) return false;
    Items.erase(it);
    return true;
}

void ToolBarDB::MoveItemBefore(ToolBarItemRef item, ToolBarItemRef reference) {
    if (!TakeOut(item)) return;
    // Searched only after the item is out, because erasing shifts the positions. Moving A before C
    // in A, B, C leaves B, C and then gives B, A, C.
    const auto ref = reference ? FindIn(Items, reference) : Items.end();
    Items.insert(ref, item);
}

void ToolBarDB::MoveItemAfter(ToolBarItemRef item, ToolBarItemRef reference) {
    if (!TakeOut(item)) return;
    const auto ref = reference ? FindIn(Items, reference) : Items.end();
    // The end iterator cannot be advanced, so a reference that is not found is handled apart and
    // puts the item first. Moving A after B in A, B, C gives B, A, C.
    Items.insert(ref == Items.end() ? Items.begin() : ref + 1, item);
}

} // namespace kavio
