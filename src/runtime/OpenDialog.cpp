#include "runtime/OpenDialog.h"

#include "runtime/FileType.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace kavio {

namespace {

FolderItem ShowQtDialog(const OpenDialog& d) {
    QFileDialog dialog(QApplication::activeWindow(), d.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!d.InitialDirectory.IsNull()) dialog.setDirectory(d.InitialDirectory.NativePath());
    if (!d.PromptText.isEmpty()) dialog.setLabelText(QFileDialog::LookIn, d.PromptText);
    d.Stop.AddTo(dialog);
    const QStringList filters = d.NameFilters();
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FolderItem();
    return FolderItem::FromNativeBytes(QFile::encodeName(dialog.selectedFiles().constFirst()));
}

} // namespace

QStringList OpenDialog::NameFilters() const { return FileTypeRegistry::NameFilters(Filter); }

FolderItem OpenDialog::ShowModal() const { return DialogRunner<OpenDialog, FolderItem>::Run(*this, &ShowQtDialog); }

OpenDialog::Runner OpenDialog::SetRunner(Runner runner) {
    return DialogRunner<OpenDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
