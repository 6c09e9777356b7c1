/*
 * Lays out the sheet, gives its controls to a HisSearchController and shows the previews that
 * controller asks for in a balloon window. PreviewRow leads to ShowBalloon, which makes the
 * balloon on first need and moves it from row to row; ClearPreview, closeEvent and the destructor
 * all end in Event_Close, which may be called repeatedly. The balloon is made without a parent, so
 * its life is tied to the sheet only by those calls.
 */
#include "search/WinHisSearchSheet.h"

#include "core/geometry/Coordinates.h"
#include "core/geometry/TextRoom.h"
#include "messages/MC.h"
#include "model/KavioFile.h"
#include "search/HisSearchWidgets.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtGui/QCloseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace kavio {

namespace {
constexpr double kSheetNameShare = 0.35;
}

WinHisSearchSheet::WinHisSearchSheet(QWidget* parent)
    : QDialog(parent, Qt::Sheet | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      anchors_(QSize(457, 196)) {
    setObjectName(QStringLiteral("WinHisSearchSheet"));
    setWindowTitle(MC::Go());
    setWindowModality(Qt::WindowModal);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(457, 196);

    editField1_ = HisSearchWidgets::NewField(this);
    listBox1_ = HisSearchWidgets::NewList(this, kSheetNameShare);
    canvas1_ = new QWidget(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setAttribute(Qt::WA_TransparentForMouseEvents);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    pbOK_ = HisSearchWidgets::NewButton(this, MC::Move());
    pbOK_->setObjectName(QStringLiteral("PBOK"));
    pbOK_->setDefault(true);
    pbCan_ = HisSearchWidgets::NewButton(this, MC::Cancel());
    pbCan_->setObjectName(QStringLiteral("PBcan"));
    pbBr_ = HisSearchWidgets::NewButton(this, MC::Brows());
    pbBr_->setObjectName(QStringLiteral("PBBr"));

    using A = AnchorSet;
    anchors_.Add(editField1_, QRect(20, 14, 417, 22), A::Left | A::Right);
    anchors_.Add(listBox1_, QRect(20, 35, 417, 103), A::Left | A::Top | A::Right | A::Bottom);
    // With y at -145 and a height of 123 the canvas is placed to end at -22, above the sheet's top
    // edge and out of sight; the controller still gets it as one of its controls.
    anchors_.Add(canvas1_, QRect(309, -145, 128, 123), A::Right);
    anchors_.Add(pbOK_, QRect(368, 158, 69, 20), A::Right | A::Bottom);
    anchors_.Add(pbCan_, TextRoom::GrownLeft(pbCan_, QRect(276, 158, 80, 20)), A::Right | A::Bottom);
    anchors_.Add(pbBr_, QRect(20, 156, 69, 20), A::Bottom);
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
    controller_ = std::make_unique<HisSearchController>(HisSearchController::Kind::Sheet, controls);
    controller_->PreviewRow = [this](const FolderItem& item, QTreeWidgetItem* row) { ShowBalloon(item, row); };
    controller_->ClearPreview = [this] { Event_Close(); };
    controller_->ListBox1_Open();
    editField1_->setFocus();
}

WinHisSearchSheet::~WinHisSearchSheet() {
    Event_Close();
    // The controller's handlers must not run on half-destroyed controls.
    controller_.reset();
}

void WinHisSearchSheet::ShowBalloon(const FolderItem& item, QTreeWidgetItem* row) {
    // The object is made from the facts the row's search saw: the balloon's
    // preview asks the disk on its own worker.
    const KavioFileRef file = KavioFile::New(item, controller_->RowFacts(row));
    // One balloon serves all rows. The QPointer turns null when the balloon is deleted elsewhere,
    // and the next preview then makes a new one.
    if (!previewBallon_) previewBallon_ = new BallonViewer();
    const QRect rowRect = listBox1_->visualItemRect(row);
    const QPoint listTopLeft = listBox1_->mapToGlobal(QPoint(0, 0));
    const QPoint rowTopLeft = listBox1_->viewport()->mapToGlobal(rowRect.topLeft());
    // The target has the full width of the list but only the height of the row: a list at x 420,
    // 417 wide, with the row at y 340, 18 high, gives 420, 340, 417, 18. The row's rectangle is in
    // viewport coordinates, hence the viewport's mapToGlobal.
    Coordinates::sRect target;
    target.x = listTopLeft.x();
    target.y = rowTopLeft.y();
    target.w = listBox1_->width();
    target.h = rowRect.height();
    previewBallon_->SetPoint(target, true);
    previewBallon_->ShowPreview(file);
}

void WinHisSearchSheet::Event_Close() {
    if (!previewBallon_) return;
    BallonViewer* balloon = previewBallon_;
    // Cleared before close(), so a call that comes back here meanwhile finds no balloon and closes
    // nothing twice.
    previewBallon_ = nullptr;
    balloon->close();
    balloon->deleteLater();
}

void WinHisSearchSheet::reject() {
    if (controller_) controller_->PBcan_Action();
}

void WinHisSearchSheet::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // QDialog's handler can lead to reject() and so to the controller's Cancel; the balloon goes
    // afterwards, and if it went already this does nothing.
    Event_Close();
}

void WinHisSearchSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    anchors_.Apply(size());
    HisSearchWidgets::FitColumns(listBox1_, kSheetNameShare);
}

} // namespace kavio
