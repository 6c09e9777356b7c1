// WindowTransparentAnimater: one window's alpha fade, linear in time, from a
// start alpha to a finish alpha, optionally closing the window at the end.
// A timer of 30 ms steps; the first step runs before Start returns, so the
// start alpha (or, for a zero duration, the finish alpha and the close) is
// applied at once.
//
// Life: Start registers the animator with ZbExWinMng, whose registry owns it
// from then on. It ends by Finish (finish alpha, close when asked), by Cancel
// after a failing step (start alpha restored), when its window is destroyed,
// or by being replaced in the registry by a newer fade of the same window
// (then it stops where it is, without an end step). An ended animator leaves
// the registry and is deleted once its current step has returned.
//
// The window is held by QPointer. Errors inside an animator never escape it:
// they are written to the developer log (sender "ZbExWindow") and end it.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace kavio {

class WindowTransparentAnimater : public QTimer {
    Q_OBJECT

public:
    // Starts a fade of window from startAlpha to finishAlpha over seconds.
    // Null for a null window (nothing happens then); otherwise the animator,
    // which may already have ended (a zero duration).
    static QPointer<WindowTransparentAnimater> Start(QWidget* window, float startAlpha, float finishAlpha,
                                                     double seconds, bool shouldClose = false);

    // The start alpha again, then ends.
    void Cancel();
    // The finish alpha, timer off, the window closed when asked, then ends.
    void Finish();
    // One step (the timer's action).
    void OnAction();
    // Stops where it is, without an end step (replaced in the registry).
    void Abandon();

    QWidget* TargetWindow() const { return target_.data(); }
    float StartAlpher = 0;
    float FinishAlpher = 0;
    double StartMS = 0;
    double FinishMS = 0;
    bool ShouldCloseWindow = false;

private:
    WindowTransparentAnimater();
    // Ends the animator: timer off, out of the registry, no window.
    void Close();
    void SetAlpher(double alpha);

    QPointer<QWidget> target_;
    // The window as the registry knows it, kept for a window destroyed mid-fade.
    QWidget* key_ = nullptr;
    bool closed_ = false;
    QMetaObject::Connection windowGone_;
};

} // namespace kavio
