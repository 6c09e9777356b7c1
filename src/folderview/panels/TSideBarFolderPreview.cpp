/*
 * Draws a folder's icon, item count and a grid of its first items into one picture for the side
 * preview. The constructor reduces its inputs to a folder item and an output that are either both
 * usable or both empty. RunTask makes the folder object, lets Render draw it and delivers the
 * picture, while a cancelled rendering comes back null and delivers nothing.
 */
#include "folderview/panels/TSideBarFolderPreview.h"

#include "core/errors/ErrMng.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

SidePreviewOutput OutputIf(bool ok, SideFilePreview* output) {
    return ok ? SidePreviewOutput::For(output) : SidePreviewOutput();
}

} // namespace

// A null control also empties folder_, so testing folder_ alone covers both cases. folder_ must
// stay declared before output_, whose initialiser reads it.
TSideBarFolderPreview::TSideBarFolderPreview(const FolderItem& folder, SideFilePreview* output,
                                             const StyleSnapshot& style, const StyleSnapshot& cellStyle)
    : folder_(output ? folder : FolderItem()), output_(OutputIf(!folder_.IsNull(), output)), style_(style),
      cellStyle_(cellStyle) {
    if (folder_.IsNull()) {
        SetVisible(false); // not set up: no name, not shown
        return;
    }
    SetTaskName(MC::Act_CreateFolderPreview());
    SetTaskInfo(MC::Waiting_r());
}

Variant TSideBarFolderPreview::RunTask(const Variant&) {
    if (folder_.IsNull() || !output_.IsSet()) return Variant();
    try {
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolder(folder_);
        const Picture picture = Render(*folder);
        if (!picture) return Variant();
        output_.Deliver(picture);
        SetProgress(100);
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("TSideBarFolderPreview"), e);
        SetErrorCode(ErrorFailed);
        SetHasError(true);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("TSideBarFolderPreview"), QStringLiteral("Err@FolderPreview"));
        SetErrorCode(ErrorFailed);
        SetHasError(true);
    }
    return Variant();
}

Picture TSideBarFolderPreview::Render(KavioFolder& folder) {
    SetTaskInfo(MC::Prepareing_r());
    const double scale = output_.scale;
    // The 10 and 60 points taken off leave room for the edge and the header. A control of 260 x
    // 400 points gives 250 / 80 = 3 columns and 340 / 80 = 4 rows, so at most 12 items are drawn.
    const int64_t cols = std::max<int64_t>(0, (output_.width - 10) / kPitch);
    const int64_t rows = std::max<int64_t>(0, (output_.height - 60) / kPitch);
    const int64_t count = folder.Count();
    // With no column or no row n is 0 and the loop is skipped, so its divisions by n and cols
    // never meet a zero.
    const int64_t n = std::min(count, cols * rows);

    KavioFileView cell;
    cell.SetImgSize(60);
    // The picture is sized in device pixels, while the scaled painter below lets cells and header
    // be placed in points.
    const int64_t pw = int64_t(std::trunc(scale * double(output_.width)));
    const int64_t ph = int64_t(std::trunc(scale * double(output_.height)));
    Picture picture = MPicMng::NewMPicture(pw, ph, 32, 1, 1);
    QPainter g(&picture->Image());
    g.scale(scale, scale);
    style_.FillRect(g, 0, 0, pw, ph);

    folder.PlotIcon(g, 10, 10, 32, 0, 0);
    style_.DrawString(g, MC::FillCount(MC::NItems(), MC::NItems_One(), count), 50, 30);

    SetTaskInfo(MC::Loading_r());
    // Dividing by the scale returns to points. For 260 x 400 points with 3 columns and 4 rows, x0
    // is (260 - 240) / 2 = 10 and y0 is (400 - 320) / 2 + 20 = 60, the 20 moving the grid down
    // below the header.
    const int64_t x0 = int64_t(std::trunc((double(pw) / scale - double(cols * kPitch)) * 0.5));
    const int64_t y0 = int64_t(std::trunc((double(ph) / scale - double(rows * kPitch)) * 0.5 + 20));
    // 72 per inch at scale 1, so a scale of 2 asks for 144.
    const int64_t resolution = int64_t(std::trunc(72 * scale));
    for (int64_t i = 1; i <= n; ++i) {
        if (IsCanceled()) return nullptr;
        SetProgress(int(i * 100 / n));
        const KavioFileRef item = folder.GetContentsAtNum(int(i));
        // A missing item leaves its place in the grid blank; the later ones do not move up.
        if (!item) continue;
        // Fills row by row: with 3 columns, item 5 gets column 4 % 3 = 1 and row 4 / 3 = 1.
        const int64_t c = (i - 1) % cols, r = (i - 1) / cols;
        cell.PlotImgView(g, *item, x0 + c * kPitch, y0 + r * kPitch, kPitch, kPitch, true, resolution, cellStyle_);
    }
    return picture;
}

} // namespace kavio
