#include "widgets/balloon/BallonViewer.h"

#include "core/errors/ErrMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "runtime/Picture.h"
#include "tasks/Task.h"
#include "widgets/balloon/ProgressWheel.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace kavio {

// What the balloon and the loads on the worker share. The owner fields are
// read and written on the main thread only.
struct BallonViewer::Shared {
    std::mutex mutex; // guards the three fields below
    uint64_t request = 0;
    KavioFileRef target;
    QImage image;

    // Set once, before any load is queued.
    PreviewMaker maker;

    // Main thread only.
    BallonViewer* owner = nullptr;
};

namespace {
constexpr int kWheelSide = 48;
} // namespace

BallonViewer::BallonViewer(QWidget* parent, ClockFn clock, ScreenAreaFn screenArea, PreviewMaker maker)
    : BallonWindow(parent, std::move(clock), std::move(screenArea)), shared_(std::make_shared<Shared>()) {
    shared_->maker = maker ? std::move(maker) : PreviewMaker(&BallonViewer::MakePreview);
    shared_->owner = this;
    setFixedSize(kWidth, kHeight);
    SetBackColor(QColor(0xFA, 0xFA, 0xFA));
    pwWait_ = new ProgressWheel(this);
    pwWait_->setObjectName(QStringLiteral("PWWait"));
    pwWait_->setGeometry((kWidth - kWheelSide) / 2, (kHeight - kWheelSide) / 2, kWheelSide, kWheelSide);
}

BallonViewer::~BallonViewer() {
    shared_->owner = nullptr;
    // A load still queued has nobody left to show its picture to.
    std::lock_guard lock(shared_->mutex);
    ++shared_->request;
    shared_->target.reset();
    shared_->image = QImage();
}

std::shared_ptr<TaskMng> BallonViewer::Background() {
    static std::mutex mutex;
    static std::shared_ptr<TaskMng> manager;
    std::lock_guard lock(mutex);
    if (!manager) manager = TaskMng::Create(1, 5);
    return manager;
}

QImage BallonViewer::MakePreview(const KavioFileRef& file, int size) {
    if (!file || size < 1) return QImage();
    Picture picture;
    if (file->GetFolderItem().IsFolder()) picture = file->PreviewFolder(size, size);
    if (!picture) picture = file->Preview(size, size, true);
    if (!picture) {
        // The icon at the balloon's own size: the file's IconSize belongs to
        // the views that draw it and is left alone.
        picture = PictureObject::CreateWithAlpha(size, size);
        QPainter g(&picture->Image());
        file->PlotIcon(g, 0, 0, size, size, 0);
    }
    return picture ? picture->Image() : QImage();
}

int BallonViewer::PreviewSize() const {
    const Coordinates::sRect r = GetContentRect();
    return int(std::trunc(0.95 * double(std::min(r.w, r.h))));
}

KavioFileRef BallonViewer::PreviewTarget() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->target;
}

QImage BallonViewer::PreviewImg() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->image;
}

void BallonViewer::ShowPreview(const KavioFileRef& file) {
    uint64_t request = 0;
    {
        std::lock_guard lock(shared_->mutex);
        request = ++shared_->request;
        shared_->target = file;
        shared_->image = QImage();
    }
    pwWait_->setVisible(true);
    const int size = PreviewSize();
    Show();
    std::shared_ptr<Shared> shared = shared_;
    Background()->AddTask(std::make_shared<TCall>(
        [shared, request, size] { PrLoadPreview(shared, request, size); }, QString()));
}

void BallonViewer::PrLoadPreview(const std::shared_ptr<Shared>& shared, uint64_t request, int size) {
    KavioFileRef target;
    {
        std::lock_guard lock(shared->mutex);
        // A newer request is queued behind this one and does the work.
        if (shared->request != request) return;
        target = shared->target;
    }
    if (!target) return;
    if (size < 1 || !target->Exists()) return;

    const QImage image = shared->maker(target, size);
    {
        std::lock_guard lock(shared->mutex);
        // The balloon moved on while this was made: the picture is not its.
        if (shared->request != request) return;
        shared->image = image;
    }
    MainThreadCallbackExecutor::Post([shared, request] {
        BallonViewer* owner = shared->owner;
        if (!owner) return;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->request != request) return;
        }
        owner->Redraw();
    });
}

void BallonViewer::Redraw() {
    pwWait_->setVisible(PreviewImg().isNull());
    update();
}

void BallonViewer::Paint(QPainter& g, const QRegion&) {
    const QImage image = PreviewImg();
    if (image.isNull()) return;
    const Coordinates::sRect r = GetContentRect();
    const double pw = image.width();
    const double ph = image.height();
    // Never enlarged; shrunk to fit the body, proportions kept.
    const double s = std::min({1.0, double(r.w) / pw, double(r.h) / ph});
    const QRectF target((double(r.w) - pw * s) / 2.0 + double(r.x), (double(r.h) - ph * s) / 2.0 + double(r.y),
                        pw * s, ph * s);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, image, QRectF(image.rect()));
}

} // namespace kavio
