#include "runtime/SaveAsDialog.h"

#include "runtime/FileType.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

namespace kavio {

namespace {

// The folder Qt's dialog can show for `folder`: itself, or the nearest one
// above it whose path survives the trip through text (Qt's dialog cannot
// list a folder whose name is not UTF-8).
FolderItem ShowableFolder(const FolderItem& folder) {
    for (FolderItem f = folder; !f.IsNull(); f = f.Parent())
        if (FolderItem(f.NativePath()) == f) return f;
    return FolderItem();
}

FolderItem SaveAsDialogShowQtDialog(const SaveAsDialog& d) {
    QFileDialog dialog(QApplication::activeWindow(), d.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const FolderItem shown = ShowableFolder(d.InitialDirectory);
    if (!shown.IsNull()) dialog.setDirectory(shown.NativePath());
    if (!d.SuggestedFileName.isEmpty()) dialog.selectFile(d.SuggestedFileName);
    if (!d.PromptText.isEmpty()) dialog.setLabelText(QFileDialog::FileName, d.PromptText);
    const QStringList filters = d.NameFilters();
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FolderItem();
    return d.ItemForAnswer(dialog.selectedFiles().constFirst());
}

} // namespace

QStringList SaveAsDialog::NameFilters() const { return FileTypeRegistry::NameFilters(Filter); }

void SaveAsDialog::SuggestName(const QByteArray& nameBytes) {
    suggestedBytes_ = nameBytes;
    SuggestedFileName = QFile::decodeName(nameBytes);
}

FolderItem SaveAsDialog::ItemForAnswer(const QString& path) const {
    const FolderItem typed(path);
    const FolderItem shownFolder = typed.Parent();
    if (shownFolder.IsNull()) return typed;
    FolderItem folder = shownFolder;
    if (!InitialDirectory.IsNull() && shownFolder == FolderItem(InitialDirectory.NativePath())) folder = InitialDirectory;
    QByteArray name = typed.NameBytes();
    const bool suggested = !suggestedBytes_.isEmpty() && SuggestedFileName == QFile::decodeName(suggestedBytes_);
    if (suggested && typed.Name() == SuggestedFileName) name = suggestedBytes_;
    const FolderItem answer = folder.ChildBytes(name);
    return answer.IsNull() ? typed : answer;
}

FolderItem SaveAsDialog::ShowModal() const {
    return DialogRunner<SaveAsDialog, FolderItem>::Run(*this, &SaveAsDialogShowQtDialog);
}

SaveAsDialog::Runner SaveAsDialog::SetRunner(Runner runner) {
    return DialogRunner<SaveAsDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
