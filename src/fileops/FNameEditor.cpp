#include "fileops/FNameEditor.h"

#include "core/threads/WaitForWorker.h"
#include "core/util/Helpers.h"
#include "fileops/WinFileNameEdit.h"
#include "messages/MC.h"
#include "platform/files/Refusals.h"

#include <QtCore/QPointer>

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

namespace {

// What the sheet's opening weighs, read on a worker.
struct Look {
    bool renamable = false;      // an item that may be renamed here
    ItemPermissions::Refusal refused = ItemPermissions::Refusal::None;
    FolderItem own;
    KavioFileRef sheetFile;      // the sheet's own file object, made there
};

Look LookAt(const KavioFileRef& file) {
    Look look;
    if (!file->Exists()) return look;
    const FolderItem item = file->GetFolderItem();
    if (item.IsNull() || !item.IsVisible()) return look;
    if (!DisplayNameFits(item.Name(), file->DisplayName())) return look;
    look.own = file->TrueFolderItem();
    if (look.own.IsNull() || !look.own.Exists()) return look;
    // What renaming needs is the folder's permission (and, in a sticky
    // folder, owning the item or the folder), not the item's own: another
    // user's file in the user's folder is renamed as the system allows.
    const Refusals::ItemFacts facts = Refusals::FactsNow(look.own);
    look.refused = ItemPermissions::Rename(facts.folder, facts.item, PermissionBits::Current());
    if (look.refused != ItemPermissions::Refusal::None) return look;
    try {
        look.sheetFile = KavioFile::New(look.own);
    } catch (const std::exception&) {
        return look; // gone meanwhile
    }
    look.renamable = true;
    return look;
}

} // namespace

WinFileNameEdit* OpenEditor(QWidget* window, const KavioFileRef& file, const QString& text) {
    if (!window || !file) return nullptr;
    // The item's disk is asked on a worker; the window keeps answering.
    const QPointer<QWidget> alive(window);
    const std::optional<Look> look = WaitForWorker<Look>("kavio-rename", [file] { return LookAt(file); });
    if (!look || !alive) return nullptr;
    if (look->refused != ItemPermissions::Refusal::None) {
        Refusals::Tell(MC::Act_Rename(), {{look->own, Refusals::Text(look->refused)}});
        return nullptr;
    }
    if (!look->renamable) return nullptr;
    auto* sheet = new WinFileNameEdit(window);
    return sheet->SetFile(window, look->sheetFile, text) ? sheet : nullptr;
}

} // namespace kavio::FNameEditor
