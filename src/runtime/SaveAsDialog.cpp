#include "runtime/SaveAsDialog.h"

#include "runtime/FileType.h"
#include "runtime/PlainText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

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

// The extension of a name ("tif" for "multi.tif"); empty for none.
QString Extension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

// The patterns of a Qt name filter ("*.tif", "*.tiff" of "TIFF (*.tif *.tiff)").
QStringList PatternsOf(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    return filter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The first of the filters that lists the extension; empty for none.
QString FilterHolding(const QStringList& filters, const QString& extension) {
    if (extension.isEmpty()) return QString();
    for (const QString& filter : filters)
        if (PatternsOf(filter).contains(QStringLiteral("*.") + extension, Qt::CaseInsensitive)) return filter;
    return QString();
}

// Qt's save dialog, asking before an existing file is replaced about what
// the answer leads to by its bytes (SaveAsDialog::ItemForAnswer). Qt's own
// question looks for the name as text, which for a name that is not UTF-8
// finds nothing and asks nothing, so this dialog asks for every name, in
// Qt's own words. Qt's dialog, never the desktop's: that one answers names
// as text and asks by them.
class QuestioningSaveDialog : public QFileDialog {
public:
    QuestioningSaveDialog(const SaveAsDialog& d, QWidget* parent) : QFileDialog(parent, d.Title), d_(d) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::DontConfirmOverwrite, true);
    }

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        // A folder is opened, as Qt does.
        if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
            const FileStat there = d_.ItemForAnswer(files.constFirst()).Stat(StatLinks::Follow);
            if (there.exists && !there.isFolder && !MayReplace(QFileInfo(files.constFirst()).fileName())) return;
        }
        QFileDialog::accept();
    }

private:
    bool MayReplace(const QString& shownName) {
        const QString question =
            QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?").arg(shownName);
        QMessageBox box(QMessageBox::Warning, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        PlainText::MessageBox(box); // the name as written
        return box.exec() == QMessageBox::Yes;
    }

    const SaveAsDialog& d_;
};

FolderItem SaveAsDialogShowQtDialog(const SaveAsDialog& d) {
    QuestioningSaveDialog dialog(d, QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const FolderItem shown = ShowableFolder(d.InitialDirectory);
    if (!shown.IsNull()) dialog.setDirectory(shown.NativePath());
    if (!d.SuggestedFileName.isEmpty()) dialog.selectFile(d.SuggestedFileName);
    if (!d.PromptText.isEmpty()) dialog.setLabelText(QFileDialog::FileName, d.PromptText);
    const QStringList filters = d.NameFilters();
    if (!filters.isEmpty()) {
        // Qt's dialog gives the shown name the first extension of the filter
        // it selects. The filter that holds the suggested name's extension
        // lists it first and is selected, and the name is shown as suggested;
        // a name no filter holds takes the first filter's extension.
        dialog.setNameFilters(filters);
        const QString held = FilterHolding(filters, Extension(d.SuggestedFileName));
        if (!held.isEmpty()) {
            dialog.selectNameFilter(held);
            dialog.selectFile(d.SuggestedFileName);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FolderItem();
    return d.ItemForAnswer(dialog.selectedFiles().constFirst());
}

} // namespace

QStringList SaveAsDialog::NameFilters() const {
    // The suggested name's own extension comes first where it is held.
    return FileTypeRegistry::NameFilters(Filter, Extension(SuggestedFileName));
}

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
