// MivoSlideView: the control that shows one slide and plays a transition from
// the slide on screen to the next. The slideshow window is filled by one; the
// settings dialog uses one as its live preview.
//
// A change (ChangeImage) renders the file's preview into a picture of the
// view's size on BackgroundColor, then animates Time from 0 to 1 over
// TransitionLength seconds (eased out, a tick every 25 ms) while a
// transition applier draws each frame from the old picture to the new one;
// at the end Image becomes the new slide and ImageChanged is emitted. A
// change while a transition runs first ends it at once (Time 1,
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
// Threads: main thread only. Failures: ChangeImage logs
// ("MivoSlideView.ChangeImage", "fail to change img") and keeps what was set
// before the failure; a failing frame is logged by the applier and skipped.
#pragma once

#include "coreimage/filters/ZbCITransition.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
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
class MivoTweenContainer;

class MivoSlideView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Time READ GetTime WRITE SetTime)

public:
    explicit MivoSlideView(QWidget* parent = nullptr);
    ~MivoSlideView() override;

    // Starts the transition to the file's slide (nullptr: a plain slide).
    virtual void ChangeImage(const KavioFileRef& file);
    // The slide of a file: the view's size, BackgroundColor, the file's
    // preview fitted in the middle (never enlarged). Raises on failure.
    virtual Picture OpenImage(const KavioFileRef& file);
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
    // prefetches). Cleared by every change.
    void OfferSlide(const KavioFileRef& file, const Picture& slide);

    double GetTime() const { return Time; }
    void SetTime(double t) { Time = t; }
    const Picture& CurrentImage() const { return Image; }
    const Picture& NextImage() const { return ImageNext; }
    bool IsTransitioning() const;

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

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    Picture Image;
    Picture ImageNext;
    std::unique_ptr<ZbCoreImage::ZbCITransitionApplier> TransitionApplier;
    double Time = 0;
    MivoTweenContainer* Tweener = nullptr;

private:
    bool opened_ = false;
    std::function<bool(const QString&)> keyDown_;
    std::shared_ptr<const KeyState> keys_;
    ClockFn clock_;
    KavioFileRef offeredFile_;
    Picture offeredSlide_;
};

} // namespace kavio
