#include "coreimage/filters/WinCIFilterPreview.h"

#include "core/geometry/ScreenSource.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtWidgets/QLabel>

#include <QtGui/QResizeEvent>
#include <algorithm>

namespace kavio {

namespace {

// No close or minimise button asked for: the window lives while its modal
// dialog holds the program. Where the window manager gives them anyway, the
// header says what they do.
constexpr Qt::WindowFlags kFlags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
constexpr int kLoadingTop = 24;

} // namespace

WinCIFilterPreview::WinCIFilterPreview(QWidget* parent) : QWidget(parent, kFlags) {
    setWindowTitle(MC::Preview());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);
    mainView_ = new MivoImgViewEdit(this);
    mainView_->setObjectName(QStringLiteral("MainView"));
    mainView_->setGeometry(0, 0, 600, 400);
    mainView_->setFocusPolicy(Qt::NoFocus);
    mainView_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    mainView_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    mainView_->GuideX = -1;
    mainView_->GuideY = -1;
    mainView_->SetShowGuideAlways(false);
    mainView_->EnableModeSelect = true;
    mainView_->EnableModeScroll = true;
    mainView_->EnableModeZoom = true;
    mainView_->SetScrollXY(0, 0);
    loading_ = PlainText::NewLabel(MC::Loading_r(), this);
    loading_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    loading_->hide();
    PlaceLoading();
}

void WinCIFilterPreview::ShowLoading() {
    const Screens::Screen screen = Screens::Main();
    move(int(screen.frame.x + (screen.frame.w - width()) / 2), int(screen.frame.y + (screen.frame.h - height()) / 2));
    PlaceLoading();
    loading_->show();
    loading_->raise();
    show();
}

WinCIFilterPreview::~WinCIFilterPreview() = default;

MivoImgViewEdit* WinCIFilterPreview::SetPicture(const Picture& picture) {
    if (!picture || picture->Width() < 1 || picture->Height() < 1) return nullptr;
    const Screens::Screen screen = Screens::Main();
    const auto sw = double(screen.frame.w);
    const auto sh = double(screen.frame.h);
    const auto maxW = int64_t(std::min(1024.0, sw * 0.75));
    const auto maxH = int64_t(std::min(768.0, sh * 0.75));
    const double scale = std::min(double(maxW) / double(picture->Width()), double(maxH) / double(picture->Height()));
    const auto w = int64_t(std::max(400.0, scale * double(picture->Width())));
    const auto h = int64_t(std::max(300.0, scale * double(picture->Height())));
    const auto left = screen.frame.x + int64_t((sw - double(w)) * 0.5);
    const auto top = screen.frame.y + int64_t((sh - double(h)) * 0.5);
    setGeometry(int(left), int(top), int(w), int(h));
    // A hidden window gets its resize event only when shown: the view takes
    // its size now, so that the fit below sees it.
    mainView_->setGeometry(0, 0, int(w), int(h));
    loading_->hide();
    mainView_->SetImage(picture);
    mainView_->SetScalAuto(1);
    mainView_->Redraw();
    show();
    return mainView_;
}

void WinCIFilterPreview::PlaceLoading() {
    // Above the middle, which the dialog, centred too, covers.
    loading_->setGeometry(0, kLoadingTop, width(), loading_->sizeHint().height());
}

void WinCIFilterPreview::RedrawPreview() { mainView_->Redraw(); }

void WinCIFilterPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mainView_->setGeometry(rect());
    PlaceLoading();
    mainView_->SetScalAuto(1);
    mainView_->Redraw();
}

} // namespace kavio
