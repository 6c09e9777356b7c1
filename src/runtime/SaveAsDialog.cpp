#include "runtime/SaveAsDialog.h"

#include "runtime/FileType.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <mutex>

namespace kavio {

namespace {

std::mutex g_runnerMutex;
SaveAsDialog::Runner g_runner;

FolderItem ShowQtDialog(const SaveAsDialog& d) {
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

QStringList SaveAsDialog::NameFilters() const {
    QStringList out;
    for (const QString& name : Filter.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const std::vector<FileTypeRef> types = FileTypeRegistry::Lookup(name);
        if (types.empty()) continue;
        QStringList patterns;
        for (const QString& ext : types.front()->ExtensionList()) patterns << QStringLiteral("*.") + ext;
        if (!patterns.isEmpty()) out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

FolderItem SaveAsDialog::ShowModal() const {
    Runner runner;
    {
        std::lock_guard lock(g_runnerMutex);
        runner = g_runner;
    }
    return runner ? runner(*this) : ShowQtDialog(*this);
}

SaveAsDialog::Runner SaveAsDialog::SetRunner(Runner runner) {
    std::lock_guard lock(g_runnerMutex);
    Runner old = std::move(g_runner);
    g_runner = std::move(runner);
    return old;
}

} // namespace kavio
