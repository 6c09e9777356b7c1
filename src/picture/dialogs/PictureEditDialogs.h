// The settings dialogs of the picture edits, made known to the edits: each
// dialog's factory is installed in PicEditDialogs (picture/edit), where the
// edits' settings steps find them. Called once at start-up, on the main
// thread; calling it again installs the same factories again.
#pragma once

namespace kavio {

void RegisterPictureEditDialogs();

} // namespace kavio
