// OpenDialog: the runtime's chooser of one existing file. The caller sets the
// folder it opens in, a prompt, a title and a filter (registered file-type
// names joined by ";", as for SaveAsDialog; empty: every file), then
// ShowModal asks the user for a file and answers it, or the nil item when the
// user cancelled.
//
// What asks the user is replaceable exactly as for SaveAsDialog: the default
// shows the program's own chooser (FileChooser); SetRunner installs another
// one (tests answer with a script). The dialog never opens or reads the file.
//
// Threads: ShowModal on the main thread only (a worker hands it over with
// MainThreadCallbackExecutor). SetRunner from any thread.
#pragma once

#include "runtime/ChooserStop.h"
#include "runtime/DialogRunner.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace kavio {

class OpenDialog {
public:
    FolderItem InitialDirectory; // nil: the dialog's own default
    QString PromptText;
    QString Title;
    QString Filter;
    // A button that ends the dialog for its opener (a script's Stop); a
    // runner that stands in for the dialog presses it by calling
    // Stop.pressed.
    ChooserStop Stop;

    // The chosen file, or the nil item for Cancel.
    FolderItem ShowModal() const;

    // The name filters for the filter text (FileTypeRegistry::NameFilters).
    QStringList NameFilters() const;

    using Runner = DialogRunner<OpenDialog, FolderItem>::Runner;
    static Runner SetRunner(Runner runner);
    using ScopedRunner = DialogRunner<OpenDialog, FolderItem>::Scoped;
};

} // namespace kavio
