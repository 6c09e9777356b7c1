/*
 * Gives scripts the figures of one chosen screen. Screen_SelectAtIndex copies an entry of the
 * screen list into Target, and the readers take single figures from that copy through Live, which
 * also checks the thread. A later change to the desktop therefore shows only after the script
 * selects again.
 */
#include "scripting/KSScreenContext.h"

#include "runtime/script/HostBinding.h"

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;

KSScreenContext::KSScreenContext() = default;

const HostClass& KSScreenContext::ScriptClass() {
    using C = KSScreenContext;
    // Built once, on the first call, and chained to the global context's class, which supplies the
    // functions shared by the contexts.
    static const auto c = HostClassBuilder<C>(QStringLiteral("KSScreenContext"), &KavioScriptGlobalContext::ScriptClass())
                              .Method<&C::Screen_Count>(QStringLiteral("Screen_Count"))
                              .Method<&C::Screen_SelectAtIndex>(QStringLiteral("Screen_SelectAtIndex"))
                              .Method<&C::AvailableHeight>(QStringLiteral("AvailableHeight"))
                              .Method<&C::AvailableWidth>(QStringLiteral("AvailableWidth"))
                              .Method<&C::AvailableTop>(QStringLiteral("AvailableTop"))
                              .Method<&C::AvailableLeft>(QStringLiteral("AvailableLeft"))
                              .Method<&C::Depth>(QStringLiteral("Depth"))
                              .Method<&C::Top>(QStringLiteral("Top"))
                              .Method<&C::Left>(QStringLiteral("Left"))
                              .Method<&C::Width>(QStringLiteral("Width"))
                              .Method<&C::Height>(QStringLiteral("Height"))
                              .Method<&C::Constructor>(QStringLiteral("Constructor"))
                              .Build();
    return *c;
}

// The thread check comes first, so a call off the main thread raises even when there is no target.
// The pointer leads into Target and is good only until the next selection.
const Screens::Screen* KSScreenContext::Live(const char* function) const {
    RequireMainThread(function);
    return Target ? &*Target : nullptr;
}

int64_t KSScreenContext::Screen_Count() {
    RequireMainThread("Screen_Count");
    return int64_t(Screens::List().size());
}

void KSScreenContext::Screen_SelectAtIndex(int64_t index) {
    RequireMainThread("Screen_SelectAtIndex");
    // One copy of the list serves both the range check and the access, so the two can't disagree.
    // With two screens, 1 picks the second, while 2 or -1 clears the target.
    const std::vector<Screens::Screen> screens = Screens::List();
    if (index >= 0 && index < int64_t(screens.size())) {
        Target = screens[size_t(index)];
    } else {
        Target.reset();
    }
}

int64_t KSScreenContext::AvailableHeight() {
    const Screens::Screen* s = Live("AvailableHeight");
    return s ? s->available.h : 0;
}

int64_t KSScreenContext::AvailableWidth() {
    const Screens::Screen* s = Live("AvailableWidth");
    return s ? s->available.w : 0;
}

// The Available readers use the area without panels, the plain ones the whole frame. With a bar 30
// high across the top of a 1920 x 1080 screen at the origin, Top is 0 and Height 1080, but
// AvailableTop is 30 and AvailableHeight 1050.
int64_t KSScreenContext::AvailableTop() {
    const Screens::Screen* s = Live("AvailableTop");
    return s ? s->available.y : 0;
}

int64_t KSScreenContext::AvailableLeft() {
    const Screens::Screen* s = Live("AvailableLeft");
    return s ? s->available.x : 0;
}

int64_t KSScreenContext::Depth() {
    const Screens::Screen* s = Live("Depth");
    return s ? s->depth : 0;
}

int64_t KSScreenContext::Top() {
    const Screens::Screen* s = Live("Top");
    return s ? s->frame.y : 0;
}

int64_t KSScreenContext::Left() {
    const Screens::Screen* s = Live("Left");
    return s ? s->frame.x : 0;
}

int64_t KSScreenContext::Width() {
    const Screens::Screen* s = Live("Width");
    return s ? s->frame.w : 0;
}

int64_t KSScreenContext::Height() {
    const Screens::Screen* s = Live("Height");
    return s ? s->frame.h : 0;
}

// Until this has run, Target is empty and the readers give 0.
void KSScreenContext::Constructor() { Screen_SelectAtIndex(0); }

} // namespace kavio
