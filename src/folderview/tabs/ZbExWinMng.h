// ZbExWinMng: window fades and access to a window's native window.
//
// AppearWindow shows a window fully transparent and fades it in over one
// second; DisappearWindow fades a window out over one second (its alpha jumps
// to 1 first) and then closes it; SetWindowAlpha sets a window's alpha at
// once. The fades are WindowTransparentAnimater timers held in one registry,
// at most one per window: a fade started on a window that is already fading
// takes over, and the earlier animator stops where it is, without its end
// step. A running animator lives as long as its entry.
//
// Alpha is the top-level window's opacity (QWidget::setWindowOpacity): seen
// under X11 with a compositing manager; elsewhere setting it does nothing,
// windows then simply appear, or close when their fade ends.
//
// Collaborators for tests: the clock the animators read and the sink the
// alphas go to can be replaced for the whole program.
//
// Every operation ignores a null window. Main thread only (the animators are
// timers of the main thread). Registry inconsistencies are logged through
// ErrMng::LogError (sender "ZbExWindow") and change nothing.
#pragma once

#include "platform/cocoa/NSWindow.h"
#include "runtime/Clock.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

namespace kavio {

class WindowTransparentAnimater;

namespace ZbExWinMng {

// Alpha 0, the window's show (a FadingWindow's own Show), then a fade from 0
// to 1 over one second.
void AppearWindow(QWidget* window);
// A fade from 1 to 0 over one second that closes the window at its end. The
// window is not hidden before that.
void DisappearWindow(QWidget* window);
// The window's alpha, 0 transparent to 1 opaque, at once.
void SetWindowAlpha(QWidget* window, double alpha);
// A new wrapper around the window's top-level window; nullopt for null.
std::optional<CocoaLibMod::NSWindow> CocoaWindow(QWidget* window);

// ---- the registry of running animators (called by the animators only)
void On_WindowTransparentAnimator_Open(WindowTransparentAnimater* animator, QWidget* window);
void On_WindowTransparentAnimator_Close(WindowTransparentAnimater* animator, QWidget* window);
// The entry of a window that was destroyed mid-fade leaves the registry
// (without touching the window).
void On_WindowDestroyed(WindowTransparentAnimater* animator, const QWidget* window);
// The running animator of the window, else nullptr.
WindowTransparentAnimater* RunningAnimator(const QWidget* window);
int RunningCount();

// ---- collaborators
using AlphaSink = std::function<void(QWidget* window, double alpha)>;
// Empty restores setWindowOpacity on the top-level window.
void SetAlphaSink(AlphaSink sink);
// Microseconds; empty restores the system clock. Read when a fade starts
// and at every step.
void SetClock(ClockFn clock);
double Now();

// Ends every running animator without its end step and forgets that the
// registry was ever made (tests).
void ResetForTesting();

} // namespace ZbExWinMng
} // namespace kavio
