// KSScreenContext: the context of scripts run as "Screen". Besides every
// global function it reads the bounds, the available area (without the
// desktop's panels) and the colour depth of one screen, picked by its index
// in the screen list (Screens::List: 0 the primary screen). The constructor
// picks screen 0; an index outside the list leaves no target, and the
// readers then give 0.
//
// The target is the screen's figures as read when it was picked.
//
// Threads: user-interface functions: off the main thread they raise
// UnsupportedOperationException, which ends the run.
#pragma once

#include "core/geometry/ScreenSource.h"
#include "scripting/KavioScriptGlobalContext.h"

#include <optional>

namespace kavio {

class KSScreenContext : public KavioScriptGlobalContext {
public:
    KSScreenContext();
    QString FullTypeName() const override { return QStringLiteral("KSScreenContext"); }
    static const script::HostClass& ScriptClass();

    virtual int64_t Screen_Count();
    virtual void Screen_SelectAtIndex(int64_t index);
    virtual int64_t AvailableHeight();
    virtual int64_t AvailableWidth();
    virtual int64_t AvailableTop();
    virtual int64_t AvailableLeft();
    virtual int64_t Depth();
    virtual int64_t Top();
    virtual int64_t Left();
    virtual int64_t Width();
    virtual int64_t Height();
    virtual void Constructor();

private:
    // The target's figures; none for no target. Raises off the main thread.
    const Screens::Screen* Live(const char* function) const;

    std::optional<Screens::Screen> Target;
};

} // namespace kavio
