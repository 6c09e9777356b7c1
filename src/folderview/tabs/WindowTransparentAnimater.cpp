/*
 * Fades a window from one alpha to another on a repeating timer and, when asked, closes it at the
 * end. Start registers the animator with ZbExWinMng and takes the first step at once; later steps
 * come from OnAction until the finish time, when Finish sets the last alpha and hands over to
 * Close. closed_ keeps the ending from running twice, whichever of timeout, failure or the
 * window's destruction comes first.
 */
#include "folderview/tabs/WindowTransparentAnimater.h"

#include "core/errors/LogMng.h"
#include "folderview/tabs/ZbExWinMng.h"

#include <exception>

namespace kavio {

namespace {

constexpr int kStepMs = 30;

void LogDropped(const char* where, const std::exception& e) {
    LogMng::AddToLog(QStringLiteral("ZbExWindow"),
                     QStringLiteral("WindowTransparentAnimater.%1: %2").arg(QLatin1String(where), QString::fromUtf8(e.what())));
}

} // namespace

WindowTransparentAnimater::WindowTransparentAnimater() {
    connect(this, &QTimer::timeout, this, &WindowTransparentAnimater::OnAction);
}

QPointer<WindowTransparentAnimater> WindowTransparentAnimater::Start(QWidget* window, float startAlpha,
                                                                      float finishAlpha, double seconds,
                                                                      bool shouldClose) {
    if (!window) return nullptr;
    // Owned by the registry from the registration on; until then by this call.
    auto* animator = new WindowTransparentAnimater();
    QPointer<WindowTransparentAnimater> guard(animator);
    animator->target_ = window;
    animator->key_ = window;
    animator->StartAlpher = startAlpha;
    animator->FinishAlpher = finishAlpha;
    animator->StartMS = ZbExWinMng::Now();
    // Times are in microseconds: 0.3 seconds gives 300,000, about ten steps of 30 ms.
    animator->FinishMS = animator->StartMS + seconds * 1'000'000.0;
    animator->ShouldCloseWindow = shouldClose;
    // target_ no longer leads to a window being destroyed, so key_ keeps the bare address for the
    // registry to find its entry by; it is not dereferenced here.
    animator->windowGone_ = connect(window, &QObject::destroyed, animator, [animator](QObject*) {
        animator->stop();
        animator->target_ = nullptr;
        animator->closed_ = true;
        ZbExWinMng::On_WindowDestroyed(animator, animator->key_);
        animator->key_ = nullptr;
    });
    try {
        animator->setSingleShot(false);
        animator->setInterval(kStepMs);
        animator->start();
        ZbExWinMng::On_WindowTransparentAnimator_Open(animator, window);
        // This step may already finish the fade, which is why the caller gets a guarded pointer.
        animator->OnAction();
    } catch (const std::exception& e) {
        LogDropped("Start", e);
        if (guard) {
            guard->Close();
            // Registered or not, nobody else owns it now.
            guard->deleteLater();
        }
    }
    return guard;
}

void WindowTransparentAnimater::OnAction() {
    if (closed_) return;
    try {
        const double now = ZbExWinMng::Now();
        // A zero duration ends at its first step.
        if (now >= FinishMS) {
            Finish();
            return;
        }
        if (!target_) return;
        const double r = (now - StartMS) / (FinishMS - StartMS);
        // From 0 to 1 over 300,000, a step at 90,000 has r = 0.3 and sets 0.3.
        SetAlpher(double(StartAlpher) * (1.0 - r) + double(FinishAlpher) * r);
    } catch (const std::exception& e) {
        LogDropped("OnAction", e);
        Cancel();
    }
}

void WindowTransparentAnimater::Finish() {
    QPointer<WindowTransparentAnimater> self(this);
    try {
        // The last timed step usually falls short of the end, so the exact final alpha is set
        // here.
        SetAlpher(FinishAlpher);
        stop();
        if (ShouldCloseWindow && target_) target_->close();
    } catch (const std::exception& e) {
        LogDropped("Finish", e);
    }
    // Closing the window may have destroyed it, and ended this animator.
    if (self) Close();
}

void WindowTransparentAnimater::Cancel() {
    try {
        // A failed fade goes back to its starting alpha instead of staying half transparent.
        SetAlpher(StartAlpher);
    } catch (const std::exception& e) {
        LogDropped("Cancel", e);
    }
    Close();
}

void WindowTransparentAnimater::Abandon() {
    stop();
    // Ends without touching the alpha or telling the registry; a later OnAction or Close then
    // returns early.
    closed_ = true;
    disconnect(windowGone_);
    target_ = nullptr;
    key_ = nullptr;
}

void WindowTransparentAnimater::Close() {
    stop();
    if (closed_) return;
    closed_ = true;
    disconnect(windowGone_);
    // Copied because the members are cleared before the registry is told; a Close called from
    // there finds closed_ set and returns.
    QWidget* window = target_.data();
    target_ = nullptr;
    key_ = nullptr;
    ZbExWinMng::On_WindowTransparentAnimator_Close(this, window);
}

void WindowTransparentAnimater::SetAlpher(double alpha) {
    if (target_) ZbExWinMng::SetWindowAlpha(target_, alpha);
}

} // namespace kavio
