/*
 * Asks for a file to save to and turns the accepted path text back into an item that keeps its
 * original bytes. ShowModal passes the dialog and a default runner to DialogRunner. That default
 * fills a FileChooser from the dialog and gives it ItemForAnswer as the callback that turns paths
 * into items.
 */
#include "runtime/SaveAsDialog.h"

#include "runtime/FileChooser.h"
#include "runtime/FileType.h"

#include <QtCore/QFile>

namespace kavio {

namespace {

FolderItem SaveAsDialogShowChooser(const SaveAsDialog& d) {
    FileChooser chooser;
    chooser.mode = FileChooser::Mode::Save;
    chooser.title = d.Title;
    chooser.folder = d.InitialDirectory;
    chooser.name = d.SuggestedFileName;
    chooser.nameBytes = d.SuggestedNameBytes();
    chooser.nameLabel = d.PromptText;
    chooser.filters = d.NameFilters();
    // Capturing the dialog by reference is enough, since Run is called before this function
    // returns.
    chooser.itemForPath = [&d](const QString& path) { return d.ItemForAnswer(path); };
    return chooser.Run();
}

} // namespace

QStringList SaveAsDialog::NameFilters() const {
    // The suggested name's own extension comes first where it is held.
    return FileTypeRegistry::NameFilters(Filter, NameExtension(SuggestedFileName));
}

void SaveAsDialog::SuggestName(const QByteArray& nameBytes) {
    suggestedBytes_ = nameBytes;
    SuggestedFileName = QFile::decodeName(nameBytes);
}

QByteArray SaveAsDialog::SuggestedNameBytes() const {
    // The bytes count only while they still decode to the shown name; once SuggestedFileName is
    // changed, they no longer belong to it.
    return !suggestedBytes_.isEmpty() && SuggestedFileName == QFile::decodeName(suggestedBytes_) ? suggestedBytes_
                                                                                                : QByteArray();
}

FolderItem SaveAsDialog::ItemForAnswer(const QString& path) const {
    const FolderItem typed(path);
    const FolderItem shownFolder = typed.Parent();
    if (shownFolder.IsNull()) return typed;
    FolderItem folder = shownFolder;
    // The typed folder came from text, so InitialDirectory is rebuilt from its text too before
    // comparing; on a match the original item, with its bytes, takes over.
    if (!InitialDirectory.IsNull() && shownFolder == FolderItem(InitialDirectory.NativePath())) folder = InitialDirectory;
    QByteArray name = typed.NameBytes();
    const QByteArray suggested = SuggestedNameBytes();
    if (!suggested.isEmpty() && typed.Name() == SuggestedFileName) name = suggested;
    const FolderItem answer = folder.ChildBytes(name);
    return answer.IsNull() ? typed : answer;
}

FolderItem SaveAsDialog::ShowModal() const {
    return DialogRunner<SaveAsDialog, FolderItem>::Run(*this, &SaveAsDialogShowChooser);
}

SaveAsDialog::Runner SaveAsDialog::SetRunner(Runner runner) {
    return DialogRunner<SaveAsDialog, FolderItem>::Set(std::move(runner));
}

} // namespace kavio
