// MivoSlideshow: one running slideshow. It holds the show's settings (play
// list, position, marks, auto-play and display settings), makes the
// slideshow window and the floating control panel, moves through the play
// list on their requests and tells both to refresh after every move, closes
// them, and once the show has ended applies the marks: the pictures marked
// for pick-up are listed in a new pick-up list ("スライドショー" + a time
// stamp + ".pickup" in the working pick-up folder) that opens in a folder
// window, and the pictures marked for deletion go to the trash after a
// question.
//
// Lifetime: the window and the panel hold the show (a strong reference) until
// they close; nobody else need keep it. Several shows may run at once.
//
// Closing: Close from a key, a click, the timer or the panel starts the
// window's one-second fade-out, closes the panel at once and answers false;
// when the fade has ended the window closes for good and the marks are
// applied once, just after. Close on a show whose window is gone answers
// true and does nothing. A window that refuses to close keeps the show.
//
// Threads: main thread only. Failures: nothing is caught; an exception
// reaches the caller (the application's handler of unexpected exceptions).
#pragma once

#include "slideshow/MivoSlideshowSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

namespace kavio {

class MivoSlideshow;
using MivoSlideshowRef = std::shared_ptr<MivoSlideshow>;
class WinMivoSlideShow;
class WinMivoSlideshowController;

class MivoSlideshow : public std::enable_shared_from_this<MivoSlideshow> {
public:
    // The windows a show makes; tests hand in their own.
    struct Windows {
        std::function<WinMivoSlideShow*()> view;
        std::function<WinMivoSlideshowController*()> panel;
    };

    // A show of the settings (new defaults for nullptr) with both windows
    // made, bound to it and fading in.
    static MivoSlideshowRef Create(MivoSlideshowSettingsRef settings, const Windows& windows = {});
    ~MivoSlideshow();
    MivoSlideshow(const MivoSlideshow&) = delete;
    MivoSlideshow& operator=(const MivoSlideshow&) = delete;

    // Full screen (joining the menus) or not, then the first picture and both
    // windows to the front.
    virtual void Show();
    // Auto-play on / off, then both windows refresh.
    virtual void Start();
    virtual void Stop();
    virtual bool HasNext() const;
    virtual bool HasPrev() const;
    // Move the position (wrapping round with repeat); nothing, not even a
    // refresh, when there is nowhere to go. Always false.
    virtual bool GoNext();
    virtual bool GoPrev();
    virtual bool GoAtIndex(int64_t index);
    // The show's keys, for the window and the control panel alike: left goes
    // back, Return stops auto-play or starts it with a move on, Escape
    // closes, any other key moves on. False for no key.
    bool KeyDown(const QString& key);
    // The picture at the position; nullptr outside the list.
    virtual KavioFileRef CurrentFile() const;
    const MivoSlideshowSettingsRef& Settings() const { return _Settings; }
    // The window; nullptr once the show has closed.
    WinMivoSlideShow* View() const;
    // The control panel; nullptr once it was closed.
    WinMivoSlideshowController* ControlPanel() const;
    // True when the show is closed on return.
    virtual bool Close();
    virtual bool IsClosed() const;

    // The window's own close request (its close box, the end of its fade,
    // quitting): the panel closes; when the window closes at once
    // (`closesNow`), the show is over. Never refuses.
    void WindowCloseRequested(bool closesNow);
    // The window has closed: the marks are applied, once, just after.
    void WindowClosed();

    // The local time the pick-up list is named after (tests).
    void SetNow(std::function<QDateTime()> now) { now_ = std::move(now); }
    // Whether the marks were applied.
    bool HasFinished() const { return finished_; }

protected:
    explicit MivoSlideshow(MivoSlideshowSettingsRef settings);
    virtual void UpdateView();
    virtual void OnFinish();

    MivoSlideshowSettingsRef _Settings;
    QPointer<WinMivoSlideShow> _View;
    QPointer<WinMivoSlideshowController> _ContView;

private:
    void ClosePanel();
    void FinishSoon();

    std::function<QDateTime()> now_;
    bool finishing_ = false;
    bool finished_ = false;
};

} // namespace kavio
