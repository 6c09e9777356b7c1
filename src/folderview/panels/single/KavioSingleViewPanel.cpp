// The single-picture panel: the panel interface, showing the current item
// (placeholder, loader, fit) and the buttons' visibility.
#include "folderview/panels/single/KavioSingleViewPanel.h"

#include "core/errors/LogMng.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/TOpenImage.h"
#include "platform/files/BasicFileInfo.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <climits>

namespace kavio {

namespace {
const QString kKavioSingleViewPanelSender = QStringLiteral("KavioSingleViewPanel");
} // namespace

KavioSingleViewPanel::KavioSingleViewPanel(QWidget* parent) : MivoImgViewEdit(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    toolButtons_.Position = 0;
    toolButtons_.Align = 1;
    const QString captions[kButtonCount] = {MC::Copy(),       MC::Open(),          MC::OpenInEditWindow(),
                                            MC::BackToList(), MC::Icon_Previous(), MC::Icon_Next()};
    for (const QString& caption : captions)
        toolButtons_.Buttons.push_back(std::make_shared<MivoImgViewButton>(caption, nullptr, QString(), 12));
}

// The loader is released, not cancelled: its callback finds the panel gone.
KavioSingleViewPanel::~KavioSingleViewPanel() = default;

// ---------------------------------------------------------------- panel interface

int64_t KavioSingleViewPanel::Count() { return CrFolder()->Count(); }

KavioFolderRef KavioSingleViewPanel::CrFolder() {
    if (folder_) return folder_;
    return KavioFolder::New(FolderItem(), nullptr, false);
}

void KavioSingleViewPanel::SetFolder(const KavioFolderRef& folder) {
    folder_ = folder;
    lastF_ = nullptr;
}

// ---------------------------------------------------------------- showing the item

void KavioSingleViewPanel::Redraw() {
    const KavioFolderRef folder = CrFolder();
    const KavioFileRef f =
        firstNum_ >= 1 && firstNum_ <= INT_MAX ? folder->GetContentsAtNum(int(firstNum_)) : KavioFileRef();
    if (!f) {
        lastF_ = nullptr;
        SetImage(nullptr);
        DropLoader();
        MivoImgView::Redraw();
        return;
    }
    bool changed = f != lastF_;
    if (!changed && f->LastKnownExists()) {
        // Rewritten within the same second, or replaced by another file of
        // the same time: the nanoseconds, the length or the identity differ.
        // What the folder's change watch saw last, not asked here: a disk
        // that does not answer must not hold the window.
        const KavioFile::Signature now = f->LastKnownSignature();
        changed = now.valid && !(now == lastSignature_);
    }
    if (changed) ShowChangedItem(f);
    FitIfDue();
    MivoImgView::Redraw();
}

void KavioSingleViewPanel::ShowChangedItem(const KavioFileRef& f) {
    lastF_ = f;
    SetImage(nullptr);
    fitDue_ = true;
    if (!f->LastKnownExists()) return;
    lastSignature_ = f->LastKnownSignature();
    MakePlaceholder(f);
    if (!Image()) SetImage(f->Icon(true));
    SelectNone();
    StartLoader(f);
}

void KavioSingleViewPanel::MakePlaceholder(const KavioFileRef& f) {
    const KavioFileViewPtr cell = KavioFileView::Of(*f);
    if (!cell) return;
    cell->SetImgSize(int(std::min(width() * 0.5, height() * 0.5)));
    const int64_t pw = int64_t(width() * 0.7), ph = int64_t(height() * 0.7);
    if (pw < 1 || ph < 1) return;
    Picture placeholder = MPicMng::NewMPicture(pw, ph, 32, 1, 1);
    {
        QPainter g(&placeholder->Image());
        cell->PlotImgView(g, *f, 0, 0, pw, ph, false, 72);
    }
    cell->ReleaseImg();
    SetImage(std::move(placeholder));
}

void KavioSingleViewPanel::StartLoader(const KavioFileRef& f) {
    DropLoader();
    if (!viewer_) {
        LogMng::AddToLog(kKavioSingleViewPanelSender, QStringLiteral("No controller: the picture of ") +
                                                          f->LastKnownDisplayName() + QStringLiteral(" is not read"));
        return;
    }
    // The item as last seen: the loader's worker finds out whether it is
    // still there.
    loader_ = std::make_shared<TOpenImage>(f->LastKnownTrueItem());
    // Weak only: the task never keeps the panel alive.
    loader_->SetOnFinish(MivoCallback::New(this, QStringLiteral("OnImageLoaded"), std::initializer_list<Variant>{}, true));
    viewer_->PostTask(loader_);
}

void KavioSingleViewPanel::DropLoader() {
    if (!loader_) return;
    loader_->ReqCancel();
    loader_ = nullptr;
}

void KavioSingleViewPanel::OnImageLoaded() {
    // The current loader, not the one that called back: a replaced loader
    // finds the newer one unfinished.
    if (!loader_ || !loader_->IsFinished() || loader_->IsCanceled()) return;
    Picture picture = loader_->ResultOfTask().ObjectAs<PictureObject>();
    if (!picture) return;
    SetImage(std::move(picture));
    fitDue_ = true;
    FitIfDue();
    SelectNone();
    MivoImgView::Redraw();
}

void KavioSingleViewPanel::FitIfDue() {
    if (!fitDue_ && fittedSize_ == size()) return;
    SetScalAuto(1.0);
    fitDue_ = false;
    fittedSize_ = size();
}

// ---------------------------------------------------------------- buttons

void KavioSingleViewPanel::SetButtonVisible() {
    // From what was seen of the item last (the buttons are set at every
    // paint): its kind is a link's target's.
    const bool exists = lastF_ && lastF_->LastKnownExists();
    const FolderItem item = exists ? lastF_->LastKnownTrueItem() : FolderItem();
    const sRect sel = SelectionRect;
    const int64_t count = Count();
    ButtonOf(kCopy)->Visible = sel.w > 0 && sel.h > 0;
    ButtonOf(kOpen)->Visible = exists && lastF_->LastKnownPermissions().folder;
    ButtonOf(kOpenInEditWindow)->Visible = exists && BasicFileInfo::FInfo_IsImageFile(item);
    ButtonOf(kBackToList)->Visible = true;
    ButtonOf(kPrevious)->Visible = firstNum_ > 1;
    ButtonOf(kNext)->Visible = firstNum_ < count;
}

void KavioSingleViewPanel::PaintOver(QPainter& g) {
    SetButtonVisible();
    toolButtons_.DrawButtons(this, &g);
}

} // namespace kavio
