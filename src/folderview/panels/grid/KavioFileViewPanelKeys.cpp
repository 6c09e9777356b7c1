// The grid's keys (characters of KeyTranslator, modifiers read from Keys):
// Return renames the one selected item, the arrows move or extend the
// selection, Command with an arrow walks the history, goes up or opens,
// the page keys scroll by a screenful, Backspace goes back (with Command it
// trashes the selection), the space bars toggle Quick Look. Only Return on a
// single item, the moving arrows and the spaces consume the key.
#include "folderview/panels/grid/KavioFileViewPanel.h"

#include "core/input/KeyTranslator.h"
#include "model/KavioFolderMng.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "viewers/ViewerCommandHooks.h"

#include <algorithm>

namespace kavio {

namespace {

constexpr char16_t kFullWidthSpace = 0x3000;

// The parent folder Command-Up goes to; nil for a pick-up folder, a folder
// seen gone and a volume root. As last seen: the key asks no disk (the
// parent's window opens on a worker).
FolderItem ParentToOpen(KavioFolder& folder) {
    if (dynamic_cast<KavioPickUpFolder*>(&folder) || !folder.LastKnownExists()) return FolderItem();
    const FolderItem item = folder.LastKnownTrueItem();
    return item.IsNull() ? FolderItem() : item.Parent();
}

} // namespace

bool KavioFileViewPanel::Event_PostKey(const QString& key) {
    const ViewerRef vi = ViewerSelfInterface();
    if (!vi || key.isEmpty()) return false;
    const ViewerStatusRef status = vi->Status()->GetStatus();
    const KavioFolderRef folder = CrFolder();
    const int64_t f = folder->GetFocusedNum();
    const char16_t c = key.at(0).unicode();
    const bool command = Keys->CommandDown();
    const bool shift = Keys->ShiftDown();

    if (c == KeyTranslator::kReturn) {
        const KFListRef selection = folder->Selection();
        if (selection->Count() == 1) {
            ViewerCommandHooks::ViewerOFI_EditName(vi, selection->GetFileAtIndex(0), QString());
            return true;
        }
    }
    if (c >= KeyTranslator::kLeft && c <= KeyTranslator::kDown) {
        if (command && !shift) {
            if (c == KeyTranslator::kLeft) {
                vi->History_Back();
            } else if (c == KeyTranslator::kRight) {
                vi->History_Prev();
            } else if (c == KeyTranslator::kUp) {
                const FolderItem parent = ParentToOpen(*folder);
                if (!parent.IsNull()) vi->Open(KavioFolderMng::NewKavioFolderForWindow(parent));
            } else {
                ViewerCommandHooks::ViewerOFI_Open(vi, false);
            }
        } else {
            const int64_t minWidth = std::max<int64_t>(1, PrTemplateView->MinWidth());
            const int64_t columns = (width() - 12) / minWidth;
            const int64_t count = Count();
            int64_t target = 0;
            const bool backwards = c == KeyTranslator::kLeft || c == KeyTranslator::kUp;
            if (f < 1) target = backwards ? PrShowingFNum : PrShowingTNum;
            else if (c == KeyTranslator::kLeft) target = std::max<int64_t>(1, f - 1);
            else if (c == KeyTranslator::kRight) target = std::min(count, f + 1);
            else if (c == KeyTranslator::kUp) target = std::max<int64_t>(1, f - columns);
            else target = std::min(count, f + columns);
            if (target != 0) {
                if (vi->SelectAtNum(target, shift, true)) vi->Redraw(true);
                return true;
            }
        }
    }
    if (c == KeyTranslator::kPageUp) {
        status->FirstIndex = std::max<int64_t>(0, status->FirstIndex - GetXCount() * GetYCount());
        vi->Redraw(true);
    } else if (c == KeyTranslator::kPageDown) {
        status->FirstIndex = std::min<int64_t>(folder->Count() - 1, status->FirstIndex + GetXCount() * GetYCount());
        vi->Redraw(true);
    } else if (c == KeyTranslator::kBackspace) {
        if (command) ViewerCommandHooks::RunCommand(ViewerCommandHooks::ViewerCommand::TrashAll, vi);
        else vi->History_Back();
    } else if (key == QStringLiteral(" ") || (key.size() == 1 && c == kFullWidthSpace)) {
        ViewerCommandHooks::RunCommand(ViewerCommandHooks::ViewerCommand::QuickLook, vi);
        return true;
    }
    return false;
}

} // namespace kavio
