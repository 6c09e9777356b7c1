// FileOps: the start-up of the file operations: registers the archivable
// tasks (TBackupFile, TMoveFile) so that Task::Copy and archives rebuild them,
// registers the copy-and-move executor as the model's copy-and-move service
// (the drops of items into folders),
// and routes the notes of the runtime's copy engine (attributes a target
// refused) to the program's error log. Called once at start-up, and by tests;
// running it again changes nothing. Any thread.
#pragma once

namespace kavio::FileOps {

void Init();

} // namespace kavio::FileOps
