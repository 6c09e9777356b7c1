/*
 * Shows a running slideshow in a window and passes user input back to its controller.
 * StatusChanged hands the current file to the view; the view's ImageChanged signal then prepares
 * the next slide and, in automatic play, arms a one-shot timer whose timeout advances or closes
 * the show. Slides are prepared by preview workers that share a locked size and colour with the
 * main thread. Event_Close drops the controller, and the handlers check for that before they use
 * it.
 */
#include "slideshow/WinMivoSlideShow.h"

#include "messages/MC.h"
#include "model/previews/PreviewService.h"
#include "runtime/AppQuitting.h"
#include "runtime/menus/MenuWindow.h"
#include "slideshow/MivoSlideView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>
#include <cmath>
#include <mutex>

namespace kavio {

// What the workers need to make a slide: the view's size and colour when the
// slide was asked for.
struct WinMivoSlideShow::SlideSpec {
    // Guards both fields below: PrefetchNext writes them while a worker may be copying them.
    std::mutex mutex;
    QSize size;
    QColor colour;
};

WinMivoSlideShow::WinMivoSlideShow(QWidget* parent) : FadingWindow(parent, Qt::Window) {
    // Qt deletes the window once a close is accepted, so pointers to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::SlideShow());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    slideView_ = new MivoSlideView(this);
    slideView_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    slideView_->TransitionLength = 3;
    layout->addWidget(slideView_);
    slideView_->setFocus();
    slideView_->SetKeyDownHandler([this](const QString& key) { return SlideView_KeyDown(key); });
    connect(slideView_, &MivoSlideView::ImageChanged, this, [this] { SlideView_ImageChanged(); });
    // One timeout per arming: a slow slide change cannot pile up further steps, because the next
    // wait begins only at the next ImageChanged.
    timerAutoPlay_.setSingleShot(true);
    timerAutoPlay_.setInterval(1000);
    connect(&timerAutoPlay_, &QTimer::timeout, this, [this] { TimerAutoPlay_Action(); });
}

WinMivoSlideShow::~WinMivoSlideShow() = default;

// A null slideshow is stored too and leaves the colours alone. Otherwise view and window take the
// same colour, so no white edge shows around the slide.
void WinMivoSlideShow::Init(const MivoSlideshowRef& slideshow) {
    SlideshowController = slideshow;
    if (!slideshow) return;
    const QColor colour = slideshow->Settings()->BackgroundColor.ToQColor();
    slideView_->BackgroundColor = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void WinMivoSlideShow::SetFullScreen(bool fullScreen) {
    if (fullScreen) {
        // The window manager answers a full-screen request later: the first
        // slide is made at the view's size now, so take the screen's size at once.
        if (QScreen* s = screen()) setGeometry(s->geometry());
        // Applies the new geometry to the view immediately; without it the view could keep its old
        // size until the layout's next pass.
        if (layout()) layout()->activate();
        showFullScreen();
        MenuWindow::For(this);
    } else {
        showNormal();
        delete MenuWindow::Find(this);
    }
}

void WinMivoSlideShow::StatusChanged() {
    if (!slideView_ || !SlideshowController) return;
    const KavioFileRef file = SlideshowController->CurrentFile();
    // A repeated notice for the file already shown is dropped, so it does not restart the
    // transition.
    if (!file || file == LastFile) return;
    const MivoSlideshowSettingsRef& settings = SlideshowController->Settings();
    // Transition, length and colour are copied afresh for each slide and before ChangeImage, so
    // changed settings take effect from the next slide on.
    slideView_->Transition = settings->Transition();
    slideView_->TransitionLength = settings->EffectLength;
    slideView_->BackgroundColor = settings->BackgroundColor.ToQColor();
    slideView_->ChangeImage(file);
    LastFile = file;
}

// Prefetching comes before the automatic-play test, so a show advanced by hand has its next slide
// prepared as well.
void WinMivoSlideShow::SlideView_ImageChanged() {
    if (!SlideshowController) return;
    PrefetchNext();
    if (!SlideshowController->Settings()->IsAutoPlay) return;
    // The wait counts from the change signal, not from the request for the slide. An interval of
    // 2.5 seconds gives 2500 ms, and fractions of a millisecond are cut off.
    timerAutoPlay_.setInterval(int(std::trunc(1000 * SlideshowController->Settings()->Interval)));
    timerAutoPlay_.start();
}

void WinMivoSlideShow::TimerAutoPlay_Action() {
    // Fired (or run by hand): nothing stays armed.
    timerAutoPlay_.stop();
    if (!SlideshowController || !SlideshowController->Settings()->IsAutoPlay) return;
    // The show may end here; it stays alive for the rest of this call.
    const MivoSlideshowRef show = SlideshowController;
    if (show->HasNext())
        show->GoNext();
    else
        show->Close();
}

bool WinMivoSlideShow::SlideView_KeyDown(const QString& key) {
    if (!SlideshowController) return false;
    // The local reference keeps the show alive if the key ends it and SlideshowController is
    // cleared during the call.
    const MivoSlideshowRef show = SlideshowController;
    return show->KeyDown(key);
}

// A press at any position closes the show; the coordinates are not used.
bool WinMivoSlideShow::Event_MouseDown(int, int) {
    if (const MivoSlideshowRef show = SlideshowController) show->Close();
    return false;
}

void WinMivoSlideShow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (!Event_MouseDown(p.x(), p.y())) event->ignore();
}

bool WinMivoSlideShow::Event_CancelClose() {
    if (!SlideshowController) return false;
    // The close goes ahead at once when the window has faded out already, was
    // never shown, or the program quits; else the window fades out first.
    SlideshowController->WindowCloseRequested(!IsShown() || AppQuitting::IsQuitting());
    return false;
}

// The timer and the preview client go first, since both have callbacks into this window. The
// controller is moved out before WindowClosed is called, so anything that call triggers here finds
// no controller and returns early.
void WinMivoSlideShow::Event_Close() {
    timerAutoPlay_.stop();
    previews_.reset();
    const MivoSlideshowRef show = std::move(SlideshowController);
    SlideshowController.reset();
    if (show) show->WindowClosed();
}

bool WinMivoSlideShow::CancelClose() { return Event_CancelClose(); }

void WinMivoSlideShow::Close() { Event_Close(); }

// Does nothing when prefetching is off or no slide follows. The client is made on first use and
// kept until the window closes.
void WinMivoSlideShow::PrefetchNext() {
    if (!prefetch_ || !SlideshowController || !SlideshowController->HasNext()) return;
    const MivoSlideshowSettingsRef& settings = SlideshowController->Settings();
    const int64_t n = settings->Files()->Count();
    // The index wraps for repeating shows: of 5 files, index 1 leads to 2 and index 4 leads to 0.
    // The HasNext test above comes before this division by the count.
    const KavioFileRef next = settings->Files()->GetFileAtIndex(int((settings->ImageIndex + 1) % n));
    if (!next) return;
    if (!spec_) spec_ = std::make_shared<SlideSpec>();
    // The maker function holds its own share of the spec, not a pointer to the window, so a worker
    // still drawing can read it after the window has gone.
    const std::shared_ptr<SlideSpec> spec = spec_;
    if (!previews_) {
        previews_ = PreviewService::Shared().NewClient(
            [this](const PreviewDelivery& delivery) {
                // A slide that could not be made is not offered.
                if (delivery.picture) slideView_->OfferSlide(delivery.file, delivery.picture);
            },
            [state = spec](const KavioFileRef& file, int) -> Picture {
                QSize size;
                QColor colour;
                {
                    // The lock covers just the copying. Drawing under it would make the main
                    // thread wait in PrefetchNext for a whole picture.
                    std::lock_guard lock(state->mutex);
                    size = state->size;
                    colour = state->colour;
                }
                Picture slide = PictureObject::Create(size.width(), size.height());
                if (!slide) return nullptr;
                // The fill comes before the drawing, so whatever the preview leaves uncovered
                // shows the background colour.
                slide->Image().fill(colour);
                QPainter g(&slide->Image());
                file->PlotPreview(g, size.width(), size.height());
                return slide;
            },
            1);
    }
    {
        // Refreshed before every request, because the client's maker function is created once and
        // reads its size and colour from here each time.
        std::lock_guard lock(spec->mutex);
        // A view with no area yet still asks for a slide of at least 1 by 1 pixel.
        spec->size = slideView_->size().expandedTo(QSize(1, 1));
        spec->colour = settings->BackgroundColor.ToQColor();
    }
    // The longer side goes with the request, but the maker function ignores that argument and
    // draws at the exact size in the spec.
    previews_->Request(0, next, std::max(slideView_->width(), slideView_->height()));
}

} // namespace kavio
