#include "fileops/FNameEditor.h"

#include "core/util/Helpers.h"
#include "fileops/WinFileNameEdit.h"
#include "messages/MC.h"
#include "platform/files/Refusals.h"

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
    if (!DisplayNameFits(item.Name(), file->DisplayName())) return nullptr;
    const FolderItem own = file->TrueFolderItem();
    if (own.IsNull() || !own.Exists()) return nullptr;
    // What renaming needs is the folder's permission (and, in a sticky
    // folder, owning the item or the folder), not the item's own: another
    // user's file in the user's folder is renamed as the system allows.
    const Refusals::ItemFacts facts = Refusals::FactsNow(own);
    const ItemPermissions::Refusal refused = ItemPermissions::Rename(facts.folder, facts.item, PermissionBits::Current());
    if (refused != ItemPermissions::Refusal::None) {
        Refusals::Tell(MC::Act_Rename(), {{own, Refusals::Text(refused)}});
        return nullptr;
    }
    auto* sheet = new WinFileNameEdit(window);
    return sheet->SetFile(window, KavioFile::New(own), text) ? sheet : nullptr;
}

} // namespace kavio::FNameEditor
