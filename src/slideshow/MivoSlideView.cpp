#include "slideshow/MivoSlideView.h"

#include "core/errors/ErrMng.h"
#include "core/input/KeyState.h"
#include "core/input/KeyTranslator.h"
#include "core/threads/WeakCall.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
#include "model/previews/PreviewService.h"
#include "slideshow/SlideTransitions.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <mutex>

namespace kavio {

// A running transition: its two slides and transition, given on the main
// thread, and the applier that draws its frames, made and used by the frame
// worker's jobs only (they run one after the other).
struct MivoSlideView::Frames {
    Picture first;
    Picture second;
    ZbCoreImage::ZbCITransitionRef transition;
    std::unique_ptr<ZbCoreImage::ZbCITransitionApplier> applier;
};

// The size and colour of the slide being made, as the latest change asked.
struct MivoSlideView::SlideSpec {
    std::mutex mutex;
    QSize size;
    QColor colour;
};

MivoSlideView::MivoSlideView(QWidget* parent) : QWidget(parent), keys_(SystemKeyState()), clock_(SystemClock()) {
    setFocusPolicy(Qt::StrongFocus);
}

MivoSlideView::~MivoSlideView() = default;

void MivoSlideView::SetKeyDownHandler(std::function<bool(const QString&)> handler) { keyDown_ = std::move(handler); }

void MivoSlideView::SetKeyState(std::shared_ptr<const KeyState> keys) { keys_ = keys ? std::move(keys) : SystemKeyState(); }

void MivoSlideView::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void MivoSlideView::OfferSlide(const KavioFileRef& file, const Picture& slide) {
    if (file && file == pendingFile_ && slide && slide->Image().size() == size().expandedTo(QSize(1, 1))) {
        // The change waiting for this very slide goes on now.
        pendingFile_.reset();
        if (slides_) slides_->Request(0, nullptr, 0);
        try {
            StartTransition(slide);
        } catch (...) {
            ErrMng::LogError(QStringLiteral("MivoSlideView.ChangeImage"), QStringLiteral("fail to change img"));
        }
        return;
    }
    offeredFile_ = file;
    offeredSlide_ = slide;
}

bool MivoSlideView::IsTransitioning() const {
    if (!Tweener) return false;
    return Tweener->isActive() && Time < 1;
}

bool MivoSlideView::IsFrameCurrent() const { return !frames_ || frameTime_ == Time; }

Picture MivoSlideView::MakeSlide(const KavioFileRef& file, QSize size, const QColor& colour) {
    Picture slide = PictureObject::Create(size.width(), size.height());
    if (!slide) return nullptr;
    slide->Image().fill(colour);
    if (file) {
        QPainter g(&slide->Image());
        file->PlotPreview(g, size.width(), size.height());
    }
    return slide;
}

Picture MivoSlideView::OpenImage(const KavioFileRef& file) {
    const int w = std::max(1, width()), h = std::max(1, height());
    if (file && file == offeredFile_ && offeredSlide_ && offeredSlide_->Width() == w && offeredSlide_->Height() == h)
        return offeredSlide_;
    Picture slide = MakeSlide(file, QSize(w, h), BackgroundColor);
    if (!slide) throw RuntimeException(QStringLiteral("MivoSlideView: no picture of %1 × %2").arg(w).arg(h));
    return slide;
}

std::shared_ptr<MivoTween> MivoSlideView::TweenForTime() {
    if (!Tweener) {
        Tweener = new MivoTweenContainer(50, this, clock_);
        Tweener->OnUpdate = WeakCall(this, [this] { Redraw(); });
    }
    std::shared_ptr<MivoTween> tween = Tweener->TweenFor(this, QStringLiteral("Time"));
    if (!tween->OnEnd) tween->OnEnd = WeakCall(this, [this] { ImageChangedStep(); });
    return tween;
}

void MivoSlideView::ChangeImage(const KavioFileRef& file) {
    try {
        OpenView();
        const std::shared_ptr<MivoTween> tween = TweenForTime();
        tween->EndTween();
        if (keys_ && keys_->OptionDown()) {
            // The holder's window goes; the change itself still runs.
            if (QWidget* holder = window(); holder && holder != this) holder->close();
        }
        // An older change's slide still being made is not wanted any more.
        pendingFile_.reset();
        if (slides_) slides_->Request(0, nullptr, 0);
        const QSize slideSize = size().expandedTo(QSize(1, 1));
        const bool atHand = !file || (file == offeredFile_ && offeredSlide_ && offeredSlide_->Image().size() == slideSize);
        if (atHand) {
            StartTransition(OpenImage(file));
            return;
        }
        offeredFile_.reset();
        offeredSlide_.reset();
        if (!spec_) spec_ = std::make_shared<SlideSpec>();
        if (!slides_) {
            slides_ = PreviewService::Shared().NewClient(
                // The client is the view's: nothing is delivered once it has gone.
                [this](const PreviewDelivery& delivery) { SlideMade(delivery); },
                [spec = spec_](const KavioFileRef& made, int) -> Picture {
                    QSize size;
                    QColor colour;
                    {
                        const std::lock_guard lock(spec->mutex);
                        size = spec->size;
                        colour = spec->colour;
                    }
                    return MakeSlide(made, size, colour);
                });
        }
        {
            const std::lock_guard lock(spec_->mutex);
            spec_->size = slideSize;
            spec_->colour = BackgroundColor;
        }
        pendingFile_ = file;
        slides_->Request(0, file, std::max(slideSize.width(), slideSize.height()));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("MivoSlideView.ChangeImage"), QStringLiteral("fail to change img"));
    }
}

void MivoSlideView::SlideMade(const PreviewDelivery& delivery) {
    if (!pendingFile_ || delivery.file != pendingFile_) return; // a stale slide
    pendingFile_.reset();
    try {
        if (!delivery.picture) throw RuntimeException(QStringLiteral("MivoSlideView: no slide made"));
        StartTransition(delivery.picture);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("MivoSlideView.ChangeImage"), QStringLiteral("fail to change img"));
    }
}

void MivoSlideView::StartTransition(const Picture& slide) {
    const std::shared_ptr<MivoTween> tween = TweenForTime();
    ImageNext = slide;
    offeredFile_.reset();
    offeredSlide_.reset();
    if (!Transition) Transition = std::make_shared<ZbCIDissolveTransition>();
    auto frames = std::make_shared<Frames>();
    frames->first = Image;
    frames->second = ImageNext;
    frames->transition = Transition;
    frames_ = std::move(frames);
    frame_ = QImage();
    frameTime_ = -1;
    tween->TweenType = MivoTween::EaseOut;
    tween->StartTween(0, 1, 1000 * TransitionLength);
    Tweener->Start(25);
    RequestFrame();
}

void MivoSlideView::ImageChangedStep() {
    Image = ImageNext;
    // The transition is over: the slide itself is shown, and a frame still
    // being drawn for it is dropped when it comes.
    frames_.reset();
    frame_ = QImage();
    frameTime_ = -1;
    update();
    Q_EMIT ImageChanged();
}

void MivoSlideView::RequestFrame() {
    if (!frames_ || frameTime_ == Time) return;
    // One frame at a time; a new transition's first frame replaces a frame
    // still asked for the last one.
    if (frameWorker_.Busy() && requestedFor_.lock() == frames_) return;
    const std::shared_ptr<Frames> frames = frames_;
    requestedFor_ = frames;
    const double t = Time;
    const QSize surfaceSize = size().expandedTo(QSize(1, 1));
    const QColor colour = BackgroundColor;
    frameWorker_.Request([this, frames, t, surfaceSize, colour](PreviewStop&) -> PreviewWorker::Show {
        if (!frames->applier) {
            frames->applier =
                std::make_unique<ZbCoreImage::ZbCITransitionApplier>(frames->first, frames->second, frames->transition, false);
        }
        QImage surface(surfaceSize, QImage::Format_ARGB32_Premultiplied);
        if (surface.isNull()) return nullptr;
        surface.fill(colour);
        {
            QPainter g(&surface);
            frames->applier->ExecuteFilter(&g, t);
        }
        // Shown on the main thread while the worker is open (the view lives).
        return [this, frames, t, surface] { FrameDrawn(frames, t, surface); };
    });
}

void MivoSlideView::FrameDrawn(const std::shared_ptr<Frames>& frames, double t, const QImage& frame) {
    if (frames == frames_) {
        frame_ = frame;
        frameTime_ = t;
        update();
    }
    // Time has moved on while it was drawn: the next frame at once.
    RequestFrame();
}

void MivoSlideView::Redraw() {
    RequestFrame();
    update();
}

void MivoSlideView::OpenView() {
    if (opened_) return;
    opened_ = true;
    Event_Open();
}

void MivoSlideView::Event_Open() {
    Image = OpenImage(nullptr);
    Q_EMIT Open();
}

void MivoSlideView::Event_Paint(QPainter& g) {
    if (frames_ && !frame_.isNull()) {
        // The last finished frame; drawn where the applier would have drawn
        // it into the view.
        g.drawImage(QPointF(0, height() - frame_.height()), frame_);
        return;
    }
    if (Image) {
        g.drawImage(QPointF((width() - Image->Width()) * 0.5, (height() - Image->Height()) * 0.5), Image->Image());
    }
}

void MivoSlideView::paintEvent(QPaintEvent*) {
    RequestFrame();
    QPainter g(this);
    Event_Paint(g);
}

void MivoSlideView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    OpenView();
}

void MivoSlideView::keyPressEvent(QKeyEvent* event) {
    const QString key = KeyTranslator::Key(*event);
    if (keyDown_ && !key.isEmpty() && keyDown_(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kavio
