#include "devtools/testbench/WinDebugSandBox_CoreImage.h"

#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/SlideTransitions.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// The window's designed content size; the controls keep their distances to
// the edges they are anchored to.
constexpr int kCoreImageDesignW = 743;
constexpr int kCoreImageDesignH = 495;
constexpr int kCoreImageThumbEdge = 100;
constexpr int kCoreImageCrystalRadius = 50;

} // namespace

void WinDebugSandBox_CoreImage::Backdrop::SetBackdrop(Picture picture) {
    backdrop_ = std::move(picture);
    update();
}

void WinDebugSandBox_CoreImage::Backdrop::paintEvent(QPaintEvent*) {
    if (!backdrop_) return;
    QPainter g(this);
    g.drawImage(QPoint(0, 0), backdrop_->Image());
}

WinDebugSandBox_CoreImage* WinDebugSandBox_CoreImage::Shared() {
    return ImplicitInstance<WinDebugSandBox_CoreImage>::Get();
}

WinDebugSandBox_CoreImage* WinDebugSandBox_CoreImage::Instance() {
    return ImplicitInstance<WinDebugSandBox_CoreImage>::Open();
}

WinDebugSandBox_CoreImage::WinDebugSandBox_CoreImage()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("CoreImage"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    sView_ = new MivoSlideView(this);
    sView_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    sView_->TransitionLength = 3.0;
    sView_->setFocusPolicy(Qt::NoFocus);
    kfView1_ = new Backdrop(this);
    pushButton1_ = new QPushButton(QStringLiteral("select"), this);
    kfView2_ = new Backdrop(this);
    pushButton2_ = new QPushButton(QStringLiteral("select"), this);
    cbSubFilter_ = new QCheckBox(QStringLiteral("SubFilter"), this);
    pushButton3_ = new QPushButton(QStringLiteral("Change"), this);
    for (QPushButton* b : {pushButton1_, pushButton2_, pushButton3_}) b->setAutoDefault(false);

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });

    resize(kCoreImageDesignW, kCoreImageDesignH);
    PlaceControls();
}

WinDebugSandBox_CoreImage::~WinDebugSandBox_CoreImage() = default;

void WinDebugSandBox_CoreImage::SetKeyState(std::shared_ptr<const KeyState> keys) { sView_->SetKeyState(std::move(keys)); }

void WinDebugSandBox_CoreImage::PlaceControls() {
    // Growth beyond the designed size: the view takes all of it, the
    // thumbnails and buttons follow the right edge ("Change" the bottom too),
    // the check box stays where it was designed.
    const int dx = width() - kCoreImageDesignW;
    const int dy = height() - kCoreImageDesignH;
    sView_->setGeometry(20, 14, std::max(0, 515 + dx), std::max(0, 450 + dy));
    kfView1_->setGeometry(549 + dx, 15, kCoreImageThumbEdge, kCoreImageThumbEdge);
    pushButton1_->setGeometry(656 + dx, 97, 67, 20);
    kfView2_->setGeometry(549 + dx, 132, kCoreImageThumbEdge, kCoreImageThumbEdge);
    pushButton2_->setGeometry(656 + dx, 214, 67, 20);
    cbSubFilter_->setGeometry(549, 246, 100, 20);
    pushButton3_->setGeometry(549 + dx, 444 + dy, 80, 20);
}

void WinDebugSandBox_CoreImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

void WinDebugSandBox_CoreImage::Choose(KavioFileRef& file, Backdrop* canvas) {
    const FolderItem chosen = OpenDialog().ShowModal();
    if (chosen.IsNull()) return;
    file = KavioFile::New(chosen);
    // Exactly the canvas's size, the thumbnail fitted in the middle; none
    // when the file gives no thumbnail.
    canvas->SetBackdrop(file->Preview(canvas->width(), canvas->height(), true));
}

void WinDebugSandBox_CoreImage::PushButton1_Action() { Choose(kf1_, kfView1_); }

void WinDebugSandBox_CoreImage::PushButton2_Action() { Choose(kf2_, kfView2_); }

void WinDebugSandBox_CoreImage::PushButton3_Action() {
    // The view may still draw a frame of the last transition on its worker:
    // a change of sub-filter goes to a new dissolve, never into that one.
    if (cbSubFilter_->isChecked()) {
        auto dissolve = std::make_shared<ZbCIDissolveTransition>();
        dissolve->SetSubFilter(std::make_shared<ZbCICrystallizeSubFilter>(kCoreImageCrystalRadius));
        sView_->Transition = std::move(dissolve);
    } else if (!sView_->Transition || sView_->Transition->SubFilter()) {
        sView_->Transition = std::make_shared<ZbCIDissolveTransition>();
    }
    // With Alt held the change closes this window; Qt deletes it only once
    // this press has returned, so what follows still runs on a live window.
    if (imageIndex_ == 0) {
        sView_->ChangeImage(kf2_);
        imageIndex_ = 1;
    } else {
        sView_->ChangeImage(kf1_);
        imageIndex_ = 0;
    }
}

} // namespace kavio
