/*
 * Turns a press of a stop button into a stop of the main thread's runs, and ends the current run
 * by throwing the engine's interrupt exception.
 */
#include "scripting/ScriptStop.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/script/RunErrors.h"
#include "scripting/ScriptRuns.h"
#include "scripting/ScriptWatchdog.h"

namespace kavio::ScriptStop {

MessageButton ShowBox(MessageRequest box) {
    box.alternate = MC::Msg_Script_StopButton();
    MessageButton answer = MessageButton::None;
    {
        // Its block ends before the answer is handled, so only the wait for the user is uncounted.
        const ScriptWatchdog::PauseScope waiting;
        answer = ModMessage::Msg_ShowRequest(box);
    }
    if (answer == MessageButton::Alternate) ScriptRuns::StopMainThreadRuns();
    return answer;
}

ChooserStop ChooserButton(bool& stopped) {
    // The callback holds a reference, so the caller's flag must outlive the returned button.
    return {MC::Msg_Script_StopButton(), [&stopped] {
                stopped = true;
                ScriptRuns::StopMainThreadRuns();
            }};
}

void EndRun() { throw script::InterruptedException(QStringLiteral("interrupted")); }

} // namespace kavio::ScriptStop
