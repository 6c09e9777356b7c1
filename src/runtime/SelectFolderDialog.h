// SelectFolderDialog: the runtime's folder chooser. The caller sets the
// folder it opens in, a prompt and a title, then ShowModal asks the user for
// a folder and answers it, or the nil item when the user cancelled.
//
// What asks the user is replaceable exactly as for SaveAsDialog: the default
// shows the program's own chooser (FileChooser); SetRunner installs another
// one (tests answer with a script). The dialog creates nothing.
//
// Threads: ShowModal on the main thread only (a worker hands it over with
// MainThreadCallbackExecutor). SetRunner from any thread.
#pragma once

#include "runtime/ChooserStop.h"
#include "runtime/DialogRunner.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>

namespace kavio {

class SelectFolderDialog {
public:
    FolderItem InitialDirectory; // nil: the dialog's own default
    QString PromptText;
    QString Title;
    // A button that ends the dialog for its opener (a script's Stop); a
    // runner that stands in for the dialog presses it by calling
    // Stop.pressed.
    ChooserStop Stop;

    // The chosen folder, or the nil item for Cancel.
    FolderItem ShowModal() const;

    using Runner = DialogRunner<SelectFolderDialog, FolderItem>::Runner;
    static Runner SetRunner(Runner runner);
    using ScopedRunner = DialogRunner<SelectFolderDialog, FolderItem>::Scoped;
};

} // namespace kavio
