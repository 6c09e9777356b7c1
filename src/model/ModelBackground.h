// The application's shared background task manager as the file model uses it:
// one worker, normal priority, with its progress window. Folder reloads are
// queued here. The application installs its own manager at start-up; until
// then one is made on first use.
//
// Saves of the pictures the user edits go to a manager of their own: the user
// waits for them (a close, a quit), so its worker keeps the main thread's
// level and they never queue behind a conversion or a gallery.
#pragma once

#include "tasks/TaskMng.h"

#include <memory>

namespace kavio::ModelBackground {

// Any thread.
std::shared_ptr<TaskMng> BackGround();
// Replaces the manager (null: a new one is made at the next use).
void SetBackGround(std::shared_ptr<TaskMng> manager);

// The savers' manager: one worker at the main thread's level, with its
// progress window; made on first use, kept to the end. Any thread.
std::shared_ptr<TaskMng> Saves();

} // namespace kavio::ModelBackground
