/*
 * Starts window fades and keeps the table of animators that are running them. AppearWindow and
 * DisappearWindow only start an animator; the table changes when one reports through the _Open,
 * _Close and _WindowDestroyed entry points. A single function-local Registry holds the table
 * together with the replaceable alpha sink and clock, so SetWindowAlpha and Now give the same
 * answer to every caller. _Open has to come before _Close, otherwise the close is logged and
 * dropped.
 */
#include "folderview/tabs/ZbExWinMng.h"

#include "core/errors/ErrMng.h"
#include "folderview/tabs/FadingWindow.h"
#include "folderview/tabs/WindowTransparentAnimater.h"

#include <QtCore/QHash>

namespace kavio::ZbExWinMng {

namespace {

constexpr double kFadeSeconds = 1.0;

struct Registry {
    // DicWindowTransTimer: made by the first registration.
    bool made = false;
    // Keyed by window address, which serves for lookup only and is never dereferenced from here.
    // The values are weak, so an entry can outlive its animator and readers must test for null.
    QHash<const QWidget*, QPointer<WindowTransparentAnimater>> dic;
    AlphaSink sink;
    ClockFn clock;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

const QString kZbExWinMngSender = QStringLiteral("ZbExWindow");

// Takes the window's entry out; its animator is deleted once its current
// step has returned.
void Release(const QWidget* window) {
    // The entry goes at once, so the window counts as not fading from here on, while deleteLater
    // keeps the object valid for the timer step that may still be on the stack.
    const QPointer<WindowTransparentAnimater> animator = Reg().dic.take(window);
    if (animator) animator->deleteLater();
}

} // namespace

void AppearWindow(QWidget* window) {
    if (!window) return;
    // Set before the window is shown, so that it does not flash up opaque ahead of the first fade
    // step.
    SetWindowAlpha(window, 0);
    if (auto* fading = qobject_cast<FadingWindow*>(window)) {
        fading->Show();
    } else {
        window->show();
    }
    WindowTransparentAnimater::Start(window, 0, 1, kFadeSeconds, false);
}

void DisappearWindow(QWidget* window) {
    if (!window) return;
    WindowTransparentAnimater::Start(window, 1, 0, kFadeSeconds, true);
}

void SetWindowAlpha(QWidget* window, double alpha) {
    if (!window) return;
    if (Reg().sink) {
        Reg().sink(window, alpha);
        return;
    }
    // Opacity belongs to top-level windows, so a child widget fades the whole window that contains
    // it.
    window->window()->setWindowOpacity(alpha);
}

std::optional<CocoaLibMod::NSWindow> CocoaWindow(QWidget* window) {
    if (!window) return std::nullopt;
    return CocoaLibMod::NSWindow(window);
}

void On_WindowTransparentAnimator_Open(WindowTransparentAnimater* animator, QWidget* window) {
    if (!animator || !window) return;
    Registry& reg = Reg();
    reg.made = true;
    // Read before the insert, which overwrites the value. The newcomer is therefore already
    // registered when the earlier animator is abandoned, and an animator that registers twice is
    // not abandoned by its own call.
    const QPointer<WindowTransparentAnimater> earlier = reg.dic.value(window);
    reg.dic.insert(window, animator);
    if (earlier && earlier != animator) {
        // Replaced: it stops where it is, without its end step.
        earlier->Abandon();
        earlier->deleteLater();
    }
}

void On_WindowTransparentAnimator_Close(WindowTransparentAnimater* animator, QWidget* window) {
    Registry& reg = Reg();
    // Tells a close before any registration at all from a close for a window that merely has no
    // entry; each gets its own log text.
    if (!reg.made) {
        ErrMng::LogError(kZbExWinMngSender, QStringLiteral("@On_WindowTransAnimator_Close -- "
                                                 "_Open呼び出しがない状態で_Closeが呼び出されました。不正な処理です"));
        return;
    }
    if (!animator || !window) return;
    if (!reg.dic.contains(window)) {
        ErrMng::LogError(kZbExWinMngSender, QStringLiteral("@On_WindowTransAnimator_Close -- 未登録のウインドウ(ID=%1)の"
                                                 "_Closeが要求されました。")
                                      .arg(quint64(window->internalWinId())));
        return;
    }
    Release(window);
}

void On_WindowDestroyed(WindowTransparentAnimater* animator, const QWidget* window) {
    if (!animator || !window) return;
    // The entry must still belong to this animator: a replaced one reporting late must not take
    // out its successor.
    if (Reg().dic.value(window) == animator) Release(window);
}

WindowTransparentAnimater* RunningAnimator(const QWidget* window) { return Reg().dic.value(window).data(); }

int RunningCount() {
    int n = 0;
    for (const QPointer<WindowTransparentAnimater>& a : std::as_const(Reg().dic))
        if (a) ++n;
    return n;
}

void SetAlphaSink(AlphaSink sink) { Reg().sink = std::move(sink); }

void SetClock(ClockFn clock) { Reg().clock = std::move(clock); }

double Now() { return Reg().clock ? Reg().clock() : Clock::Microseconds(); }

// The alpha sink and the clock stay as they were set; only the table and its made flag are reset.
void ResetForTesting() {
    Registry& reg = Reg();
    for (const QPointer<WindowTransparentAnimater>& a : std::as_const(reg.dic)) {
        if (!a) continue;
        a->Abandon();
        a->deleteLater();
    }
    reg.dic.clear();
    reg.made = false;
}

} // namespace kavio::ZbExWinMng
