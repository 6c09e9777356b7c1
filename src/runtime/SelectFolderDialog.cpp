/*
 * Passes the dialog's folder, title, prompt and stop button to a FileChooser in folder mode, which
 * ShowModal gives DialogRunner as the default way to ask; the prompt becomes the look-in label, as
 * no name is suggested here.
 */
#include "runtime/SelectFolderDialog.h"

#include "runtime/FileChooser.h"

namespace kavio {

namespace {

FolderItem SelectFolderDialogShowChooser(const SelectFolderDialog& d) {
    FileChooser chooser;
    chooser.mode = FileChooser::Mode::Folder;
    chooser.title = d.Title;
    chooser.folder = d.InitialDirectory;
    chooser.lookInLabel = d.PromptText;
    chooser.stop = d.Stop;
    return chooser.Run();
}

} // namespace

FolderItem SelectFolderDialog::ShowModal() const {
    return DialogRunner<SelectFolderDialog, FolderItem>::Run(*this, &SelectFolderDialogShowChooser);
}

SelectFolderDialog::Runner SelectFolderDialog::SetRunner(Runner runner) {
    return DialogRunner<SelectFolderDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
