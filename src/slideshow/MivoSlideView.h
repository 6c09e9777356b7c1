// MivoSlideView: the control that shows one slide and plays a transition from
// the slide on screen to the next. The slideshow window is filled by one; the
// settings dialog uses one as its live preview.
//
// A change (ChangeImage) makes the file's slide: its preview fitted into a
// picture of the view's size on BackgroundColor. The slide of a file is made
// on the preview service's workers (a big picture takes seconds to decode):
// the view keeps showing what it shows, keys keep answering, and the
// transition starts when the slide arrives. A slide offered beforehand
// (OfferSlide) and the plain slide of no file are taken at once. A later
// change drops a slide still being made for an earlier one.
//
// The transition animates Time from 0 to 1 over TransitionLength seconds
// (eased out, a tick every 25 ms); at the end Image becomes the new slide and
// ImageChanged is emitted. Its frames are drawn on the view's frame worker,
// one at a time, each for the latest Time asked: the view shows the last
// finished frame (the slide on screen until the first one is ready) and a
// tick that comes while a frame is drawn skips rather than waits. Once the
// transition has ended the view shows Image itself.
//
// A change while a transition runs first ends it at once (Time 1,
// ImageChanged for it). A TransitionLength of 0 or less keeps the length of
// the previous transition (500 ms for the first). Without a Transition a
// dissolve is made and kept. While the Option key (Alt) is held, a change
// also closes the window that holds the view.
//
// The view's open step (OpenView: the first show, or the first change when
// that comes first) makes a plain slide of its size in the BackgroundColor
// it has then; the first change therefore comes from a plain background.
//
// Collaborators for tests: the key state and the microsecond clock.
// Threads: the view is used on the main thread only. The transition given at
// a change is used on the frame worker until the transition has ended (its
// last frame drawn): the holder may set another Transition meanwhile, but must
// not change that object's inputs. Failures: ChangeImage logs
// ("MivoSlideView.ChangeImage", "fail to change img") and keeps what was set
// before the failure; a failing frame is logged by the applier and skipped.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "core/threads/PreviewWorker.h"
#include "model/KavioFile.h"
#include "runtime/Clock.h"
#include "runtime/Picture.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

namespace kavio {

class KeyState;
class MivoTween;
class PreviewClient;
struct PreviewDelivery;
class MivoTweenContainer;

class MivoSlideView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Time READ GetTime WRITE SetTime)

public:
    explicit MivoSlideView(QWidget* parent = nullptr);
    ~MivoSlideView() override;

    // Starts the transition to the file's slide (nullptr: a plain slide), at
    // once when the slide is at hand, else once it has been made.
    virtual void ChangeImage(const KavioFileRef& file);
    // The slide of a file: the view's size, BackgroundColor, the file's
    // preview fitted in the middle (never enlarged). Raises on failure.
    // Decodes on the calling thread; ChangeImage uses it for the slides at
    // hand only.
    virtual Picture OpenImage(const KavioFileRef& file);
    // The slide of a file at a size on a colour (any thread); nullptr when
    // no picture of that size can be made.
    static Picture MakeSlide(const KavioFileRef& file, QSize size, const QColor& colour);
    // The tween of Time, with its container and callbacks.
    std::shared_ptr<MivoTween> TweenForTime();
    // Repaints the whole view.
    void Redraw();
    // Runs the open step now unless it ran.
    void OpenView();

    // The holder's answer to a key (one-character text, arrows 28-31,
    // Return 13, Escape 27); true when it took the key.
    void SetKeyDownHandler(std::function<bool(const QString& key)> handler);
    void SetKeyState(std::shared_ptr<const KeyState> keys);
    // Before the first change.
    void SetClock(ClockFn clock);
    // A finished slide for the file at a size, used by the next change of that
    // file at that size instead of rendering it (the slideshow window
    // prefetches); a change whose slide is still being made for that file
    // takes it at once. Cleared by every change.
    void OfferSlide(const KavioFileRef& file, const Picture& slide);

    double GetTime() const { return Time; }
    void SetTime(double t) { Time = t; }
    const Picture& CurrentImage() const { return Image; }
    const Picture& NextImage() const { return ImageNext; }
    bool IsTransitioning() const;
    // A change waits for its slide.
    bool IsMakingSlide() const { return bool(pendingFile_); }
    // The frame shown is the one of the current Time (or no transition
    // plays): nothing is left to draw for the moment.
    bool IsFrameCurrent() const;

    QColor BackgroundColor{0x80, 0x80, 0x80};
    ZbCoreImage::ZbCITransitionRef Transition;
    double TransitionLength = 3; // seconds
    double LastPaintMS = 0;
    ZbCoreImage::ZbCITransitionSubFilterRef SubFilter;

Q_SIGNALS:
    void Open();
    // A transition has ended: Image is the new slide.
    void ImageChanged();

protected:
    virtual void Event_Paint(QPainter& g);
    virtual void Event_Open();
    // The end-of-transition step.
    void ImageChangedStep();
    // Asks the frame worker for the frame of the current Time unless it is
    // shown or a frame is being drawn.
    void RequestFrame();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    Picture Image;
    Picture ImageNext;
    double Time = 0;
    MivoTweenContainer* Tweener = nullptr;

private:
    struct Frames;
    struct SlideSpec;
    // Starts the transition from Image to the slide.
    void StartTransition(const Picture& slide);
    void SlideMade(const PreviewDelivery& delivery);
    void FrameDrawn(const std::shared_ptr<Frames>& frames, double t, const QImage& frame);

    bool opened_ = false;
    std::function<bool(const QString&)> keyDown_;
    std::shared_ptr<const KeyState> keys_;
    ClockFn clock_;
    KavioFileRef offeredFile_;
    Picture offeredSlide_;
    // The file whose slide is being made for the latest change.
    KavioFileRef pendingFile_;
    std::shared_ptr<SlideSpec> spec_;
    std::unique_ptr<PreviewClient> slides_;
    // The running transition's pictures and applier (the applier is the
    // frame worker's), and the last frame drawn for it.
    std::shared_ptr<Frames> frames_;
    std::weak_ptr<Frames> requestedFor_;
    QImage frame_;
    double frameTime_ = -1;
    // Declared last: closed first, so no frame is shown into a view going away.
    PreviewWorker frameWorker_{PreviewWorker::Priority::kBackground};
};

} // namespace kavio
