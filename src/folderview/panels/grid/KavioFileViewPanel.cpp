// The grid's life (construction, opening, folder change and release,
// closing) and its geometry; painting is in KavioFileViewPanelPaint.cpp,
// the hit tests in KavioFileViewPanelHit.cpp.
#include "folderview/panels/grid/KavioFileViewPanel.h"

#include "core/errors/LogMng.h"

#include <QtGui/QShowEvent>

namespace kavio {

KavioFileViewPanel::KavioFileViewPanel(QWidget* parent) : KavioPanelBase(parent) {
    PrTemplateView = std::make_shared<KavioFileView>();
    setFocusPolicy(Qt::StrongFocus);
    ImgSize = kInitialImgSize;
    // Files and folders, the grid's own drag of items and pictures all come
    // as drops; the drop handlers sort them out.
    setAcceptDrops(true);
    // Every paint covers the whole control with the style's fill.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

KavioFileViewPanel::~KavioFileViewPanel() { CloseOnce(); }

void KavioFileViewPanel::showEvent(QShowEvent* event) {
    KavioPanelBase::showEvent(event);
    if (opened_) return;
    opened_ = true;
    setFocus(Qt::OtherFocusReason);
    Q_EMIT Open();
}

// --- geometry

void KavioFileViewPanel::SizeTemplate() { PrTemplateView->SetImgSize(int(ImgSize)); }

GridLayout KavioFileViewPanel::Layout(bool headline) {
    SizeTemplate();
    return GridLayout(width(), height(), headline, PrTemplateView->MinWidth(), PrTemplateView->MinHeight());
}

void KavioFileViewPanel::ChangeSize(int64_t size) {
    ImgSize = size;
    SizeTemplate();
}

int64_t KavioFileViewPanel::GetXCount() { return Layout(false).XCount(); }

int64_t KavioFileViewPanel::GetYCount() { return Layout(!HeadLineText().isEmpty()).YCount(); }

Coordinates::sRange KavioFileViewPanel::ViewRange() {
    SizeTemplate();
    return GridLayout::ViewRange(width(), height(), PrTemplateView->MinWidth(), PrTemplateView->MinHeight(),
                                 FirstNum(), Count());
}

Coordinates::sRect KavioFileViewPanel::ViewArea() { return Layout(!HeadLineText().isEmpty()).Area(); }

KavioFileViewPtr KavioFileViewPanel::ItemViews(int64_t n) {
    const KavioFileRef file = CrFolder()->GetContentsAtNum(int(n));
    return file ? KavioFileView::Of(*file) : nullptr;
}

// --- folder change, release and closing

void KavioFileViewPanel::Event_FolderChanged() {
    SizeTemplate();
    const KavioFolderRef folder = CrFolder();
    folder->Count(); // lists the folder on first use
    const KavioFolder::ContentsRef items = folder->Items();
    for (const KavioFileRef& file : *items)
        if (file) file->FileView()->SetImgSize(int(ImgSize));
    PrShowingFNum = 0;
    PrShowingTNum = 0;
}

void KavioFileViewPanel::Event_FolderReleased() {
    if (MouseSpringWaiter) MouseSpringWaiter->Stop();
    const KavioFolderRef folder = CrFolder();
    ReleaseOutsideRange(*folder);
    LogMng::AddToLog(QStringLiteral("KFVPanel"), QStringLiteral("Folder Released."));
}

void KavioFileViewPanel::ReleaseOutsideRange(KavioFolder& folder) {
    const Coordinates::sRange range = ViewRange();
    const int64_t count = folder.Count();
    if (range.start >= 2) folder.ReleaseImg(1, int(range.start - 1));
    if (range.start + range.count - 1 < count) folder.ReleaseImg(int(range.start + range.count), int(count));
}

void KavioFileViewPanel::Close() {
    LogMng::AddToLog(QStringLiteral("Panel"), QStringLiteral("パネルをクローズします"));
}

} // namespace kavio
