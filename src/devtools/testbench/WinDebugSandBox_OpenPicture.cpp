/*
 * Times how long a chosen file takes to become a picture through one of two decoders, reports the
 * time and shows the result in a zoomable view. Both buttons lead to OpenWith, whose flag picks
 * the decoder, so chooser, timing, failure message and display are the same for both and the
 * figures can be compared. The clock is a replaceable member read just before and just after the
 * decoding.
 */
#include "devtools/testbench/WinDebugSandBox_OpenPicture.h"

#include "core/errors/ModMessage.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/script/ScriptText.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

void OpenPictureMessage(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = QStringLiteral("OK");
    ModMessage::Msg_ShowRequest(request);
}

} // namespace

WinDebugSandBox_OpenPicture* WinDebugSandBox_OpenPicture::Shared() {
    return ImplicitInstance<WinDebugSandBox_OpenPicture>::Get();
}
WinDebugSandBox_OpenPicture* WinDebugSandBox_OpenPicture::Instance() {
    return ImplicitInstance<WinDebugSandBox_OpenPicture>::Open();
}

WinDebugSandBox_OpenPicture::WinDebugSandBox_OpenPicture() {
    using PictureBench::Anchors;
    PictureBench::SetUpWindow(this, MC::DefaultFileName(), 600, 400, true);

    view_ = new MivoImgView(this);
    view_->setGeometry(20, 14, 560, 327);
    view_->EnableModeZoom = true;
    view_->EnableModeScroll = true;
    view_->EnableModeSelect = true;
    view_->GuideX = -1;
    view_->GuideY = -1;
    view_->SetShowGuideAlways(false);
    view_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    view_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    view_->setFocusPolicy(Qt::NoFocus);
    anchors_.Add(view_, Anchors::All);

    // The buttons keep their place while the view grows under them.
    pushButton1_ = new QPushButton(QStringLiteral("CoreGraphics"), this);
    pushButton1_->setGeometry(268, 361, 127, 20);
    pushButton1_->setAutoDefault(false);
    pushButton2_ = new QPushButton(QStringLiteral("Quicklook"), this);
    pushButton2_->setGeometry(419, 360, 127, 20);
    pushButton2_->setAutoDefault(false);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { OpenWith(false); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { OpenWith(true); });
}

// An empty function is swapped for the system clock, so clock_ can be called in OpenWith without a
// check.
void WinDebugSandBox_OpenPicture::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void WinDebugSandBox_OpenPicture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.Apply(event->size());
}

void WinDebugSandBox_OpenPicture::OpenWith(bool quickLook) {
    const FolderItem chosen = OpenDialog().ShowModal();
    if (chosen.IsNull()) return;
    // The open call alone is timed: not the chooser, the message or drawing.
    const double start = clock_();
    Picture picture = quickLook ? OSLib::OpenAsPictureByQuickLook(chosen.NativePath())
                                : OSLib::OpenAsPictureByCoreGraphics(chosen);
    // On failure the method leaves before the second clock reading, so no time is reported for a
    // file that gave no picture.
    if (!picture) {
        OpenPictureMessage(MC::FillMsg(MC::Msg_Fail(), MC::Act_OpenFile()));
        return;
    }
    const double end = clock_();
    // The clock counts microseconds; dividing by 1000.0 gives milliseconds and keeps the fraction,
    // so a difference of 12500 is shown as 12.5ms.
    OpenPictureMessage(QString::fromUtf8(script::DoubleText((end - start) / 1000.0)) + QStringLiteral("ms"));
    view_->SetImage(std::move(picture));
    // The fit follows SetImage because it has to be worked out for the new picture, not the one
    // shown before.
    view_->SetScalAuto(1.0);
    view_->Redraw();
}

} // namespace kavio
