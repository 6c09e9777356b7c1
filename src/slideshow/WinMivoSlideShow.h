// WinMivoSlideShow: the window in which a running slideshow shows its
// slides, filled by one slide view. The slideshow binds itself (Init),
// pushes every change of the current picture (StatusChanged), chooses full
// screen (SetFullScreen) and closes it.
//
// After each transition, while auto-play is on, a one-shot timer of
// Interval seconds moves to the next picture, or closes the show at the end
// of a list without repeat. Keys: left arrow goes back, Return switches
// auto-play off (or on, moving on at once), Escape closes, any other key goes
// on; a click closes. Full screen, the window takes part in the menus (their
// shortcuts work) without showing a bar over the slide.
//
// A change never waits for a decode: when a transition ends, the next
// picture's slide is made at the view's size on the preview service's
// workers and handed to the view, which uses it at the next change; the
// slide of any other picture (a step back, quick steps on) the view makes on
// those workers itself, the window answering meanwhile.
//
// Closing (close box, Escape, the timer, the slideshow) asks the slideshow,
// fades out over a second and then closes; the window is deleted once
// closed. Every handler does nothing once the slideshow is dropped.
//
// Threads: main thread only. Failures: nothing is caught here; a change
// that fails is logged by the view.
#pragma once

#include "folderview/tabs/FadingWindow.h"
#include "model/KavioFile.h"
#include "slideshow/MivoSlideshow.h"

#include <QtCore/QTimer>
#include <memory>

namespace kavio {

class MivoSlideView;
class PreviewClient;

class WinMivoSlideShow : public FadingWindow {
    Q_OBJECT

public:
    explicit WinMivoSlideShow(QWidget* parent = nullptr);
    ~WinMivoSlideShow() override;

    void Init(const MivoSlideshowRef& slideshow);
    // Shows the current picture when it is another file object than the last.
    virtual void StatusChanged();
    bool IsClosed() const { return FadingWindow::IsClosed(); }
    // Full screen, in the menus; or a plain window outside them.
    void SetFullScreen(bool fullScreen);

    MivoSlideView* SlideView() const { return slideView_; }
    QTimer* TimerAutoPlay() { return &timerAutoPlay_; }
    // The key handler (tests send keys through the view as well).
    bool SlideView_KeyDown(const QString& key);
    // The one-shot timer fired (tests run it by hand).
    void TimerAutoPlay_Action();
    // Whether the next slide is made ahead (tests switch it off).
    void SetPrefetch(bool on) { prefetch_ = on; }

protected:
    bool CancelClose() override;
    void Close() override;
    void mousePressEvent(QMouseEvent* event) override;

    virtual bool Event_CancelClose();
    virtual void Event_Close();
    virtual bool Event_MouseDown(int x, int y);

    MivoSlideshowRef SlideshowController;
    KavioFileRef LastFile;

private:
    void SlideView_ImageChanged();
    void PrefetchNext();

    MivoSlideView* slideView_ = nullptr;
    QTimer timerAutoPlay_;
    struct SlideSpec;
    std::shared_ptr<SlideSpec> spec_;
    std::unique_ptr<PreviewClient> previews_;
    bool prefetch_ = true;
};

} // namespace kavio
