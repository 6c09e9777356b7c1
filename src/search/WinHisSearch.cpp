/*
 * Builds the modal go-to-folder window by hand and leaves its behaviour to a HisSearchController.
 * The constructor makes the controls, registers their designed places with anchors_, and only then
 * hands pointers to both to the controller, which calls back through PreviewRow to have a folder's
 * cell drawn on the canvas. After that the window itself re-places its controls on a resize and
 * passes Cancel on to the controller.
 */
#include "search/WinHisSearch.h"

#include "core/geometry/TextRoom.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "model/KavioFolder.h"
#include "model/KavioFolderMng.h"
#include "runtime/PlainText.h"
#include "search/HisSearchWidgets.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace kavio {

namespace {
// Used for the list when it is made and again at each resize, so both fit the columns to the same
// proportion.
constexpr double kModalNameShare = 0.40;
constexpr int kPreviewImgSize = 80;
} // namespace

WinHisSearch::WinHisSearch(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      anchors_(QSize(447, 196)) {
    setObjectName(QStringLiteral("WinHisSearch"));
    setWindowTitle(MC::Move());
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(447, 196);

    staticText1_ = PlainText::NewLabel(MC::FolderName_c(), this);
    staticText1_->setObjectName(QStringLiteral("StaticText1"));
    QFont font = staticText1_->font();
    font.setPointSize(12);
    staticText1_->setFont(font);
    editField1_ = HisSearchWidgets::NewField(this);
    listBox1_ = HisSearchWidgets::NewList(this, kModalNameShare);
    canvas1_ = PlainText::NewLabel(QString(), this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setAlignment(Qt::AlignCenter);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    pbOK_ = HisSearchWidgets::NewButton(this, MC::Move());
    pbOK_->setObjectName(QStringLiteral("PBOK"));
    pbOK_->setDefault(true);
    pbCan_ = HisSearchWidgets::NewButton(this, MC::Cancel());
    pbCan_->setObjectName(QStringLiteral("PBcan"));
    pbBr_ = HisSearchWidgets::NewButton(this, MC::Brows());
    pbBr_->setObjectName(QStringLiteral("PBBr"));

    using A = AnchorSet;
    anchors_.Add(staticText1_, QRect(20, 15, 68, 20), 0);
    anchors_.Add(editField1_, QRect(87, 14, 206, 22), A::Left | A::Right);
    anchors_.Add(listBox1_, QRect(87, 35, 206, 103), A::Left | A::Top | A::Right | A::Bottom);
    anchors_.Add(canvas1_, QRect(300, 15, 128, 123), A::Right);
    anchors_.Add(pbOK_, QRect(358, 158, 69, 20), A::Right | A::Bottom);
    anchors_.Add(pbCan_, TextRoom::GrownLeft(pbCan_, QRect(266, 158, 80, 20)), A::Right | A::Bottom);
    anchors_.Add(pbBr_, QRect(87, 158, 69, 20), A::Bottom);
    // A caption longer than the layout's widens the window by what its text
    // needs beyond the field's left edge; the field and the rest keep their
    // sizes beside it.
    anchors_.SetDesignedWidth(staticText1_, std::max(68, TextRoom::NeededWidth(staticText1_)));
    staticText1_->resize(std::max(68, TextRoom::NeededWidth(staticText1_)), 20);
    const int grown = TextRoom::Overlap(staticText1_, editField1_);
    anchors_.MakeRoom(87, grown);
    resize(anchors_.Designed());
    // Qt holds back the resize event of a hidden widget until it is shown, so the first placement
    // is made by hand.
    anchors_.Apply(size());
    setTabOrder(editField1_, listBox1_);
    setTabOrder(listBox1_, pbOK_);
    setTabOrder(pbOK_, pbCan_);
    setTabOrder(pbCan_, pbBr_);

    HisSearchController::Controls controls;
    controls.window = this;
    controls.editField1 = editField1_;
    controls.listBox1 = listBox1_;
    controls.canvas1 = canvas1_;
    controls.pbOK = pbOK_;
    controls.pbCan = pbCan_;
    controls.pbBr = pbBr_;
    controls.anchors = &anchors_;
    // In the designed layout 206 is the field's width beside the canvas (87 + 206 = 293, the
    // canvas starts at 300); 340 takes it to 427, the right edge of pbOK_ (358 + 69).
    controls.collapsedFieldWidth = 340;
    controls.expandedFieldWidth = 206;
    controller_ = std::make_unique<HisSearchController>(HisSearchController::Kind::Modal, controls);
    controller_->PreviewRow = [this](const FolderItem& item, QTreeWidgetItem*) { DrawPreview(item); };
    controller_->ListBox1_Open();
    editField1_->setFocus();
}

// The controller goes first, while the controls and anchors_ it points to still exist.
WinHisSearch::~WinHisSearch() { controller_.reset(); }

void WinHisSearch::DrawPreview(const FolderItem& item) {
    // Drawn from what is known of it: its disk is asked on a worker.
    const KavioFolder::OpenedLater later;
    const std::shared_ptr<KavioFolder> folder = KavioFolderMng::NewKavioFolder(item);
    if (!folder) return;
    folder->SetSelect(true);
    const KavioFileViewPtr view = KavioFileView::Of(*folder);
    if (!view) return;
    view->SetImgSize(kPreviewImgSize);
    folder->Preview(true, true, 1.0);
    const Picture picture = view->GetImgView(folder, canvas1_->width(), canvas1_->height(), 2.0);
    // Counted once a picture was asked for, even when none came.
    ++previewDraws_;
    if (!picture) {
        canvas1_->clear();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(picture->Image());
    // Matches the 2.0 passed to GetImgView: an image 256 pixels wide then covers 128 points of the
    // canvas instead of 256.
    pixmap.setDevicePixelRatio(2.0);
    canvas1_->setPixmap(pixmap);
}

// QDialog calls this for Escape as well. The base reject is not called, so ending the dialog is up
// to the controller.
void WinHisSearch::reject() {
    if (controller_) controller_->PBcan_Action();
}

void WinHisSearch::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    anchors_.Apply(size());
    HisSearchWidgets::FitColumns(listBox1_, kModalNameShare);
}

} // namespace kavio
