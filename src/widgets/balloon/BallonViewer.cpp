/*
 * Shows the preview of one file in a balloon, with a wheel in its place until the picture arrives.
 * ShowPreview clears the old picture and queues a request; PrLoadPreview makes the picture on a
 * worker, and TakePreview stores it on the main thread and repaints. The stored image decides both
 * what Paint draws and whether the wheel is visible, so it has to be set before Redraw is called.
 */
#include "widgets/balloon/BallonViewer.h"

#include "core/errors/ErrMng.h"
#include "runtime/Picture.h"
#include "widgets/balloon/ProgressWheel.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {
constexpr int kWheelSide = 48;
} // namespace

BallonViewer::BallonViewer(QWidget* parent, ClockFn clock, ScreenAreaFn screenArea, PreviewMaker maker)
    : BallonWindow(parent, std::move(clock), std::move(screenArea)) {
    const PreviewMaker make = maker ? std::move(maker) : PreviewMaker(&BallonViewer::MakePreview);
    // The loader captures the maker by value and not this, since it runs on a worker. The delivery
    // does capture this, which is why the destructor closes the client.
    previews_ = PreviewService::Shared().NewClient(
        [this](const PreviewDelivery& delivery) { TakePreview(delivery); },
        [make](const KavioFileRef& file, int size) { return PrLoadPreview(make, file, size); }, 1);
    setFixedSize(kWidth, kHeight);
    SetBackColor(QColor(0xFA, 0xFA, 0xFA));
    pwWait_ = new ProgressWheel(this);
    pwWait_->setObjectName(QStringLiteral("PWWait"));
    // Centred in the window, at (118, 88), and not in the body, so the wheel stays put when the
    // arrow changes sides.
    pwWait_->setGeometry((kWidth - kWheelSide) / 2, (kHeight - kWheelSide) / 2, kWheelSide, kWheelSide);
}

// A load still queued or running has nobody left to show its picture to.
BallonViewer::~BallonViewer() { previews_->Close(); }

QImage BallonViewer::MakePreview(const KavioFileRef& file, int size) {
    if (!file || size < 1) return QImage();
    Picture picture;
    if (file->GetFolderItem().IsFolder()) picture = file->PreviewFolder(size, size);
    if (!picture) picture = file->Preview(size, size, true);
    if (!picture) {
        // The icon at the balloon's own size: the file's IconSize belongs to
        // the views that draw it and is left alone.
        picture = PictureObject::CreateWithAlpha(size, size);
        // The painter ends with this block, before the finished image is handed out below.
        QPainter g(&picture->Image());
        file->PlotIcon(g, 0, 0, size, size, 0);
    }
    return picture ? picture->Image() : QImage();
}

// The result depends on the arrow's side: with the arrow at the left the body is 272 x 224 and the
// size 212, with it on top 284 x 212 and 201. Place the balloon before asking for a preview.
int BallonViewer::PreviewSize() const {
    const Coordinates::sRect r = GetContentRect();
    return int(std::trunc(0.95 * double(std::min(r.w, r.h))));
}

KavioFileRef BallonViewer::PreviewTarget() const { return target_; }

QImage BallonViewer::PreviewImg() const { return image_; }

void BallonViewer::ShowPreview(const KavioFileRef& file) {
    target_ = file;
    // Cleared before Show, so the balloon never appears with the previous file's picture.
    image_ = QImage();
    pwWait_->setVisible(true);
    const int size = PreviewSize();
    Show();
    previews_->Reset(); // every call is a new request, also for the same file
    previews_->Request(0, file, size);
}

Picture BallonViewer::PrLoadPreview(const PreviewMaker& maker, const KavioFileRef& file, int size) {
    // A null file is queued like any other and ends here, leaving the wheel turning. Exists is
    // asked on the worker, so a slow disk does not hold up the window.
    if (!file || size < 1 || !file->Exists()) return nullptr;
    const QImage image = maker(file, size);
    // A null image becomes a null picture, because TakePreview tests the pointer alone.
    return image.isNull() ? nullptr : PictureObject::FromImage(image);
}

void BallonViewer::TakePreview(const PreviewDelivery& delivery) {
    if (!delivery.picture) return; // nothing made: the wheel stays
    image_ = delivery.picture->Image();
    Redraw();
}

void BallonViewer::Redraw() {
    pwWait_->setVisible(PreviewImg().isNull());
    update();
}

void BallonViewer::Paint(QPainter& g, const QRegion&) {
    const QImage& image = image_;
    // Also keeps the scale below from dividing by zero.
    if (image.isNull()) return;
    const Coordinates::sRect r = GetContentRect();
    const double pw = image.width();
    const double ph = image.height();
    // Never enlarged; shrunk to fit the body, proportions kept.
    const double s = std::min({1.0, double(r.w) / pw, double(r.h) / ph});
    // Centred in the body. A 400 x 200 picture in a 272 x 224 body is scaled by 0.68 to 272 x 136
    // and starts 44 below the body's top.
    const QRectF target((double(r.w) - pw * s) / 2.0 + double(r.x), (double(r.h) - ph * s) / 2.0 + double(r.y),
                        pw * s, ph * s);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, image, QRectF(image.rect()));
}

} // namespace kavio
