// The application's shared background task manager as the file model uses it:
// one worker, normal priority, with its progress window. Folder reloads are
// queued here. The application installs its own manager at start-up; until
// then one is made on first use.
#pragma once

#include "tasks/TaskMng.h"

#include <memory>

namespace kavio::ModelBackground {

// Any thread.
std::shared_ptr<TaskMng> BackGround();
// Replaces the manager (null: a new one is made at the next use).
void SetBackGround(std::shared_ptr<TaskMng> manager);

} // namespace kavio::ModelBackground
