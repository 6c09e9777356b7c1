#include "slideshow/MivoSlideView.h"

#include "core/errors/ErrMng.h"
#include "core/input/KeyState.h"
#include "core/input/KeyTranslator.h"
#include "core/threads/WeakCall.h"
#include "slideshow/SlideTransitions.h"
#include "widgets/tween/MivoTweenContainer.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace kavio {

MivoSlideView::MivoSlideView(QWidget* parent) : QWidget(parent), keys_(SystemKeyState()), clock_(SystemClock()) {
    setFocusPolicy(Qt::StrongFocus);
}

MivoSlideView::~MivoSlideView() = default;

void MivoSlideView::SetKeyDownHandler(std::function<bool(const QString&)> handler) { keyDown_ = std::move(handler); }

void MivoSlideView::SetKeyState(std::shared_ptr<const KeyState> keys) { keys_ = keys ? std::move(keys) : SystemKeyState(); }

void MivoSlideView::SetClock(ClockFn clock) { clock_ = clock ? std::move(clock) : SystemClock(); }

void MivoSlideView::OfferSlide(const KavioFileRef& file, const Picture& slide) {
    offeredFile_ = file;
    offeredSlide_ = slide;
}

bool MivoSlideView::IsTransitioning() const {
    if (!Tweener) return false;
    return Tweener->isActive() && Time < 1;
}

Picture MivoSlideView::OpenImage(const KavioFileRef& file) {
    const int w = std::max(1, width()), h = std::max(1, height());
    if (file && file == offeredFile_ && offeredSlide_ && offeredSlide_->Width() == w && offeredSlide_->Height() == h)
        return offeredSlide_;
    Picture slide = PictureObject::Create(w, h);
    if (!slide) throw RuntimeException(QStringLiteral("MivoSlideView: no picture of %1 × %2").arg(w).arg(h));
    slide->Image().fill(BackgroundColor);
    if (file) {
        QPainter g(&slide->Image());
        file->PlotPreview(g, w, h);
    }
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
        ImageNext = OpenImage(file);
        offeredFile_.reset();
        offeredSlide_.reset();
        if (!Transition) Transition = std::make_shared<ZbCIDissolveTransition>();
        TransitionApplier.reset();
        TransitionApplier = std::make_unique<ZbCoreImage::ZbCITransitionApplier>(Image, ImageNext, Transition, false);
        tween->TweenType = MivoTween::EaseOut;
        tween->StartTween(0, 1, 1000 * TransitionLength);
        Tweener->Start(25);
    } catch (...) {
        ErrMng::LogError(QStringLiteral("MivoSlideView.ChangeImage"), QStringLiteral("fail to change img"));
    }
}

void MivoSlideView::ImageChangedStep() {
    Image = ImageNext;
    Q_EMIT ImageChanged();
}

void MivoSlideView::Redraw() { update(); }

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
    if (TransitionApplier) {
        TransitionApplier->ExecuteFilter(&g, Time);
        return;
    }
    if (Image) {
        g.drawImage(QPointF((width() - Image->Width()) * 0.5, (height() - Image->Height()) * 0.5), Image->Image());
    }
}

void MivoSlideView::paintEvent(QPaintEvent*) {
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
