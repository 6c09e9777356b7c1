#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"

#include "model/kinds/KavioPickUpFolder.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <memory>
#include <vector>

namespace kavio::ViewerOFIMenuFacts {

namespace {

// The walked facts of one selection, and which selection that was.
struct SelectionFacts {
    std::weak_ptr<KavioFolder> folder;
    std::vector<std::weak_ptr<KavioFile>> files;
    bool walked = false; // the three facts below are known
    bool showRoot = false;
    bool anyImage = false;
    bool editableImage = false;
    QPointer<QMenu> openWithFilled; // the submenu filled for this selection
};

SelectionFacts& Kept() {
    static SelectionFacts kept;
    return kept;
}

template <class A, class B>
bool SameObject(const A& a, const B& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

bool IsKept(const KavioFolderRef& folder, const std::vector<KavioFileRef>& files) {
    const SelectionFacts& kept = Kept();
    if (!SameObject(kept.folder, folder) || kept.files.size() != files.size()) return false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!SameObject(kept.files[i], files[i])) return false;
    }
    return true;
}

// The item whose name tells the picture type, without asking the file
// system unless the file stands for its alias's target.
FolderItem NamedItem(const KavioFile& file) {
    return file.ShouldResolveAlias.load() ? file.GetFolderItem() : file.LastKnownItem();
}

// Some selected item exists and is an alias. One lstat per item: an item
// that is no link is no alias; a link then answers the full question.
bool AnyAlias(const std::vector<KavioFileRef>& files) {
    for (const KavioFileRef& file : files) {
        if (!file || !file->LastKnownItem().IsAlias()) continue;
        if (file->Exists() && file->GetFolderItem().IsAlias()) return true;
    }
    return false;
}

// One walk in order: a seven-type picture settles both facts; otherwise the
// item is asked once more for any type until one is found.
void ImageFacts(const std::vector<KavioFileRef>& files, bool& any, bool& editable) {
    any = editable = false;
    for (const KavioFileRef& file : files) {
        if (!file) continue;
        const FolderItem item = NamedItem(*file);
        if (BasicFileInfo::FInfo_IsImageFile(item, true)) {
            any = editable = true;
            return;
        }
        if (!any) any = BasicFileInfo::FInfo_IsImageFile(item, false);
    }
}

// Keeps this selection as the one the facts are about (nothing walked yet).
void Keep(const KavioFolderRef& folder, const std::vector<KavioFileRef>& files) {
    SelectionFacts fresh;
    fresh.folder = folder;
    fresh.files.assign(files.begin(), files.end());
    Kept() = std::move(fresh);
}

void Walk(bool pickup, bool selected, const std::vector<KavioFileRef>& files) {
    SelectionFacts& kept = Kept();
    kept.showRoot = pickup ? selected : AnyAlias(files);
    ImageFacts(files, kept.anyImage, kept.editableImage);
    kept.walked = true;
}

bool ClipboardHasPicture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

} // namespace

Facts Read(ViewerInterface& viewer) {
    Facts f;
    f.window = viewer.Status();
    if (!f.window) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no window status"));
    f.tab = f.window->GetStatus();
    if (!f.tab) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no tab status"));
    f.clipboardPicture = ClipboardHasPicture();
    f.folder = viewer.Folder();
    if (!f.folder) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no folder"));
    f.selection = f.folder->Selection();
    f.selected = f.selection && f.selection->Count() > 0;
    const std::vector<KavioFileRef> files = f.selection ? f.selection->GetFiles() : std::vector<KavioFileRef>();
    if (!IsKept(f.folder, files)) Keep(f.folder, files);
    f.present = f.folder->Exists();
    if (f.present) {
        f.notEmpty = f.folder->Count() != 0;
        f.locked = FileAction::IsItemLocked(f.folder->GetFolderItem());
        f.pickup = dynamic_cast<KavioPickUpFolder*>(f.folder.get()) != nullptr;
        if (!Kept().walked) Walk(f.pickup, f.selected, files);
        const SelectionFacts& kept = Kept();
        f.showRoot = kept.showRoot;
        f.anyImage = kept.anyImage;
        f.editableImage = kept.editableImage;
    }
    viewer.History_Enable(f.back, f.forward);
    return f;
}

bool OpenWithIsCurrent(const QMenu* menu) { return menu && Kept().openWithFilled == menu; }

void MarkOpenWithFilled(QMenu* menu) { Kept().openWithFilled = menu; }

void Forget() { Kept() = SelectionFacts(); }

} // namespace kavio::ViewerOFIMenuFacts
