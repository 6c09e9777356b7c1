// ScriptDiskCall: a script function's calls on a user's disk (its file
// functions: KS_OpenTextFile, KS_GetFolderItem), made on a counted detached
// worker of their own (WorkerCall) while a script on the main thread waits in
// ScriptYield::WaitUntil: the windows redraw, the user's input is held back
// as in the script's yields, Escape, the Stop button and the quit key stop
// it. A disk that does not answer then holds the worker alone.
//
// A stop (the user's, the watchdog's) or a quit while the script waits ends
// the run as a stop does (ScriptStop::EndRun): the worker's late answer is
// dropped. The work must own what it uses and close what it opens itself
// (it may outlive the call). An exception of the work is raised again in
// the caller, so the function's errors stay as they were. On another thread
// (a plug-in task's run) the work runs on the caller's thread.
#pragma once

#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "scripting/ScriptStop.h"
#include "scripting/ScriptYield.h"

#include <functional>

namespace kavio {

template <class T>
T ScriptDiskCall(std::function<T()> work) {
    if (!MainThreadCallbackExecutor::IsMainThread()) return work();
    WorkerCall<T> call("kavio-script-disk", std::move(work));
    if (!ScriptYield::WaitUntil([&call] { return call.Done(); })) ScriptStop::EndRun();
    return call.Take();
}

} // namespace kavio
