/*
 * Keeps a picture view, two scroll bars and a zoom slider in step. User input goes from a
 * control's signal to its handler, which changes the view and calls UpdateImgView; that redraws
 * the view and copies its offsets and ranges back to the bars. Moving the bars signals again, so
 * the scroll handlers ignore a value the view already has, which ends the loop.
 */
#include "devtools/testbench/WinDebugSandBox_Picture.h"

#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <climits>

namespace kavio {

namespace {

// The range of 0 to 100 only holds until the first UpdateImgView gives the bar the view's range.
// With tracking on, the bar signals while its handle is dragged, so the view scrolls along.
QScrollBar* PictureBenchBar(Qt::Orientation orientation, QWidget* parent, const QRect& geometry) {
    auto* bar = new QScrollBar(orientation, parent);
    bar->setGeometry(geometry);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    return bar;
}

// Opened to the widest range first, so the view's offset becomes the bar's
// value unclamped by its old range; then the view's own range, whose
// clamping the bar signals.
void PictureBenchSyncBar(QScrollBar* bar, int64_t value, int64_t minimum, int64_t maximum) {
    // With a view offset of 400 and a range of 0 to 250, the bar first signals 400, which the
    // handler ignores as the view's own offset. The last setRange then pulls the bar to 250, and
    // that signal sets the view to 250. Narrowing comes last because it may re-enter this function
    // for the same bar.
    bar->setRange(INT_MIN, INT_MAX);
    bar->setValue(PictureBench::ToInt(value));
    bar->setRange(PictureBench::ToInt(minimum), PictureBench::ToInt(maximum));
}

} // namespace

WinDebugSandBox_Picture* WinDebugSandBox_Picture::Shared() {
    return ImplicitInstance<WinDebugSandBox_Picture>::Get();
}
WinDebugSandBox_Picture* WinDebugSandBox_Picture::Instance() {
    return ImplicitInstance<WinDebugSandBox_Picture>::Open();
}

WinDebugSandBox_Picture::WinDebugSandBox_Picture() {
    using PictureBench::Anchors;
    PictureBench::SetUpWindow(this, MC::DefaultFileName(), 552, 462, true);

    imgView_ = new MivoImgView(this);
    imgView_->setGeometry(20, 19, 494, 374);
    imgView_->EnableModeZoom = true;
    imgView_->EnableModeScroll = true;
    imgView_->EnableModeSelect = true;
    imgView_->SetShowGuideAlways(false);
    imgView_->GuideX = -1;
    imgView_->GuideY = -1;
    imgView_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    imgView_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    imgView_->setFocusPolicy(Qt::NoFocus);
    anchors_.Add(imgView_, Anchors::All);

    sby_ = PictureBenchBar(Qt::Vertical, this, QRect(516, 19, 16, 374));
    anchors_.Add(sby_, Anchors::Top | Anchors::Right | Anchors::Bottom);
    sbx_ = PictureBenchBar(Qt::Horizontal, this, QRect(20, 394, 494, 16));
    anchors_.Add(sbx_, Anchors::Left | Anchors::Right | Anchors::Bottom);

    slider1_ = new QSlider(Qt::Horizontal, this);
    slider1_->setGeometry(30, 433, 220, 16);
    slider1_->setRange(5, 300);
    slider1_->setValue(100);
    slider1_->setSingleStep(1);
    slider1_->setPageStep(20);
    slider1_->setTracking(true);
    anchors_.Add(slider1_, Anchors::Bottom);

    pushButton1_ = new QPushButton(QStringLiteral("Open"), this);
    pushButton1_->setGeometry(452, 429, 80, 20);
    pushButton1_->setAutoDefault(false);
    anchors_.Add(pushButton1_, Anchors::Bottom | Anchors::Right);

    // Connected after the controls have their starting values: setting the slider's range and
    // value would otherwise call UpdateImgView during construction.
    connect(sby_, &QScrollBar::valueChanged, this, &WinDebugSandBox_Picture::SBY_ValueChanged);
    connect(sbx_, &QScrollBar::valueChanged, this, &WinDebugSandBox_Picture::SBX_ValueChanged);
    connect(slider1_, &QSlider::valueChanged, this, &WinDebugSandBox_Picture::Slider1_ValueChanged);
    connect(pushButton1_, &QPushButton::clicked, this, &WinDebugSandBox_Picture::PushButton1_Action);
}

void WinDebugSandBox_Picture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view gets its new geometry before UpdateImgView asks it for its scroll ranges.
    anchors_.Apply(event->size());
    // The size the window is first shown at is no resize.
    if (event->oldSize().isValid() && event->oldSize() != event->size()) UpdateImgView();
}

void WinDebugSandBox_Picture::PushButton1_Action() {
    const FolderItem chosen = OpenDialog().ShowModal();
    if (chosen.IsNull()) return;
    Picture picture = OSLib::OpenAsPictureByCoreGraphics(chosen);
    if (!picture) return;
    imgView_->SetImage(std::move(picture));
    // The offsets left from the previous picture may lie outside the new one's range; this brings
    // them back in through the bars.
    UpdateImgView();
}

void WinDebugSandBox_Picture::Slider1_ValueChanged(int value) {
    // Divided as a double so the fraction survives: 150 gives 1.5, where integer division would
    // give 1.
    imgView_->SetResizeScale(double(value) / 100.0);
    UpdateImgView();
}

void WinDebugSandBox_Picture::SBX_ValueChanged(int value) {
    // Stops the echo when UpdateImgView sets the bar to the offset the view already has; without
    // it each such signal would start another update.
    if (value == imgView_->ScrollX()) return;
    imgView_->SetScrollX(value);
    UpdateImgView();
}

void WinDebugSandBox_Picture::SBY_ValueChanged(int value) {
    if (value == imgView_->ScrollY()) return;
    imgView_->SetScrollY(value);
    UpdateImgView();
}

void WinDebugSandBox_Picture::UpdateImgView() {
    imgView_->Redraw();
    // A correction of the horizontal bar runs a whole nested update before this call returns. The
    // vertical values are read afterwards, so they are current.
    PictureBenchSyncBar(sbx_, imgView_->ScrollX(), imgView_->ScrollXMinimum(), imgView_->ScrollXMaximum());
    PictureBenchSyncBar(sby_, imgView_->ScrollY(), imgView_->ScrollYMinimum(), imgView_->ScrollYMaximum());
}

} // namespace kavio
