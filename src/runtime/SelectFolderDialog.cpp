#include "runtime/SelectFolderDialog.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace kavio {

namespace {

FolderItem SelectFolderDialogShowQtDialog(const SelectFolderDialog& d) {
    QFileDialog dialog(QApplication::activeWindow(), d.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!d.InitialDirectory.IsNull()) dialog.setDirectory(d.InitialDirectory.NativePath());
    if (!d.PromptText.isEmpty()) dialog.setLabelText(QFileDialog::LookIn, d.PromptText);
    d.Stop.AddTo(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FolderItem();
    return FolderItem::FromNativeBytes(QFile::encodeName(dialog.selectedFiles().constFirst()));
}

} // namespace

FolderItem SelectFolderDialog::ShowModal() const {
    return DialogRunner<SelectFolderDialog, FolderItem>::Run(*this, &SelectFolderDialogShowQtDialog);
}

SelectFolderDialog::Runner SelectFolderDialog::SetRunner(Runner runner) {
    return DialogRunner<SelectFolderDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
