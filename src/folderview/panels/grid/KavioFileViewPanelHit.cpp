// The grid's hit tests: they read the cell rectangles stored by the last
// paint, for the items that paint laid out.
#include "folderview/panels/grid/KavioFileViewPanel.h"

#include "core/util/Helpers.h"

namespace kavio {

namespace {

// The cell view of item n when the folder has that item.
KavioFileViewPtr LaidOutView(KavioFolder& folder, int64_t n) {
    const KavioFileRef file = folder.GetContentsAtNum(int(n));
    return file ? KavioFileView::Of(*file) : nullptr;
}

} // namespace

int64_t KavioFileViewPanel::GetFileNumAtPoint(int64_t x, int64_t y) {
    if (Count() == 0) return 0;
    const KavioFolderRef folder = CrFolder();
    for (int64_t n = PrShowingFNum; n <= PrShowingTNum; ++n) {
        const KavioFileViewPtr view = LaidOutView(*folder, n);
        if (!view) continue;
        if (view->Left <= x && x <= view->Left + view->Width && view->Top <= y && y <= view->Top + view->Height)
            return n;
    }
    return 0;
}

QList<int64_t> KavioFileViewPanel::GetFileNumInRect(int64_t x, int64_t y, int64_t w, int64_t h) {
    QList<int64_t> found;
    if (Count() == 0) return found;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    const KavioFolderRef folder = CrFolder();
    for (int64_t n = PrShowingFNum; n <= PrShowingTNum; ++n) {
        const KavioFileViewPtr view = LaidOutView(*folder, n);
        if (!view) continue;
        const int64_t cw = Math::TruncSat(double(view->Width) * 0.8);
        const int64_t ch = Math::TruncSat(double(view->Height) * 0.8);
        const int64_t cx = Math::TruncSat(double(view->Left) + double(cw) * 0.1);
        const int64_t cy = Math::TruncSat(double(view->Top) + double(ch) * 0.1);
        if (x < cx + cw && cx < x + w && y < cy + ch && cy < y + h) found.append(n);
    }
    return found;
}

} // namespace kavio
