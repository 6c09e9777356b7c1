/*
 * Connects the scripting classes to the rest of the program at start-up. Install registers the
 * context classes first, then sets the statistics source, prepares the system icons and hands the
 * toolbar a function that runs a script.
 */
#include "scripting/ScriptingSetup.h"

#include "folderview/toolbar/KavioZBScriptRunner.h"
#include "runtime/Graphics.h"
#include "runtime/script/HostRegistry.h"
#include "scripting/KSFolderViewerContext.h"
#include "scripting/KSGraphicsContext.h"
#include "scripting/KSRuntimeContext.h"
#include "scripting/KSScreenContext.h"
#include "scripting/KSWindowContext.h"
#include "scripting/KavioScriptGlobalContext.h"
#include "scripting/KavioZBScript.h"

namespace kavio::ScriptingSetup {

void RegisterClasses() {
    // The initializer of a function-local static runs once, even when several threads arrive
    // together; later calls find it done and register nothing again.
    static const bool registered = [] {
        script::HostRegistry& registry = script::HostRegistry::Global();
        registry.Register(KavioScriptGlobalContext::ScriptClass());
        registry.Register(KSFolderViewerContext::ScriptClass());
        registry.Register(KSGraphicsContext::ScriptClass());
        registry.Register(KSWindowContext::ScriptClass());
        registry.Register(KSScreenContext::ScriptClass());
        registry.Register(KSRuntimeContext::ScriptClass());
        return true;
    }();
    (void)registered;
}

void Install() {
    RegisterClasses();
    // Scripts run as "Runtime" read the program's own statistics.
    KSRuntimeContext::SetStatsSource(KSRuntimeContext::ProgramStats());
    Graphics::PrepareSystemIcons();
    // Each script gets its own KavioZBScript, which lives until Run returns, so no runner is
    // shared between two toolbar scripts.
    KavioZBScriptRunner::SetRunner([](const QString& contextName, const QString& source) {
        KavioZBScript runner(contextName);
        runner.SetSource(source);
        runner.Run();
    });
}

} // namespace kavio::ScriptingSetup
