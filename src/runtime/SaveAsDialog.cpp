#include "runtime/SaveAsDialog.h"

#include "runtime/FileType.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace kavio {

namespace {

FolderItem SaveAsDialogShowQtDialog(const SaveAsDialog& d) {
    QFileDialog dialog(QApplication::activeWindow(), d.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!d.InitialDirectory.IsNull()) dialog.setDirectory(d.InitialDirectory.NativePath());
    if (!d.SuggestedFileName.isEmpty()) dialog.selectFile(d.SuggestedFileName);
    if (!d.PromptText.isEmpty()) dialog.setLabelText(QFileDialog::FileName, d.PromptText);
    const QStringList filters = d.NameFilters();
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FolderItem();
    return FolderItem(dialog.selectedFiles().constFirst());
}

} // namespace

QStringList SaveAsDialog::NameFilters() const { return FileTypeRegistry::NameFilters(Filter); }

FolderItem SaveAsDialog::ShowModal() const {
    return DialogRunner<SaveAsDialog, FolderItem>::Run(*this, &SaveAsDialogShowQtDialog);
}

SaveAsDialog::Runner SaveAsDialog::SetRunner(Runner runner) {
    return DialogRunner<SaveAsDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
