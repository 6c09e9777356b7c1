#include "fileops/FNameEditor.h"

#include "core/util/Helpers.h"
#include "fileops/WinFileNameEdit.h"
#include "platform/files/FileAction.h"

namespace kavio::FNameEditor {

namespace {

// The display name is the name, or its beginning (an extension hidden).
bool DisplayNameFits(const QString& name, const QString& displayName) {
    if (StringUtil::Equals(name, displayName)) return true;
    const QString shown = StringUtil::GetNormalizedString(displayName);
    const QString full = StringUtil::GetNormalizedString(name);
    return StringUtil::Equals(full.left(shown.size()), shown);
}

} // namespace

WinFileNameEdit* OpenEditor(QWidget* window, const KavioFileRef& file, const QString& text) {
    if (!window || !file) return nullptr;
    if (!file->Exists()) return nullptr;
    const FolderItem item = file->GetFolderItem();
    if (item.IsNull() || !item.IsVisible()) return nullptr;
    if (FileAction::IsItemLocked(item)) return nullptr;
    if (!DisplayNameFits(item.Name(), file->DisplayName())) return nullptr;
    const FolderItem own = file->TrueFolderItem();
    if (own.IsNull() || !own.Exists()) return nullptr;
    auto* sheet = new WinFileNameEdit(window);
    return sheet->SetFile(window, KavioFile::New(own), text) ? sheet : nullptr;
}

} // namespace kavio::FNameEditor
