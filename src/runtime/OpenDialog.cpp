/*
 * Connects OpenDialog to the replaceable runner: ShowModal passes the dialog to DialogRunner
 * together with a function that fills a FileChooser from its fields and runs it.
 */
#include "runtime/OpenDialog.h"

#include "runtime/FileChooser.h"
#include "runtime/FileType.h"

namespace kavio {

namespace {

FolderItem OpenDialogShowChooser(const OpenDialog& d) {
    FileChooser chooser;
    chooser.mode = FileChooser::Mode::Open;
    chooser.title = d.Title;
    chooser.folder = d.InitialDirectory;
    chooser.lookInLabel = d.PromptText;
    chooser.filters = d.NameFilters();
    chooser.stop = d.Stop;
    return chooser.Run();
}

} // namespace

QStringList OpenDialog::NameFilters() const { return FileTypeRegistry::NameFilters(Filter); }

FolderItem OpenDialog::ShowModal() const {
    return DialogRunner<OpenDialog, FolderItem>::Run(*this, &OpenDialogShowChooser);
}

// Returns what DialogRunner's Set gives back, in the same Runner type that it takes.
OpenDialog::Runner OpenDialog::SetRunner(Runner runner) {
    return DialogRunner<OpenDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
