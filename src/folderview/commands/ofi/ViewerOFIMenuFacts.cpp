#include "folderview/commands/ofi/ViewerOFIMenuFacts.h"

#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioTrashFolder.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <memory>
#include <vector>

namespace kavio::ViewerOFIMenuFacts {

namespace {

// The submenu's note of the item another window filled it for.
constexpr const char* kOpenWithFilledFor = "kavioOpenWithFilledFor";

// The walked facts of one selection, and which selection that was.
struct SelectionFacts {
    std::weak_ptr<KavioFolder> folder;
    std::weak_ptr<const KavioFolder::Contents> contents;
    std::vector<uint32_t> selectedAt;
    ItemPermissions::Facts folderFacts; // the folder's facts the walk weighed
    uint32_t whoUid = 0;
    bool walked = false; // the facts below are known
    QList<FolderItem> items; // the selected items' file items (NamedItem)
    bool showRoot = false;
    bool anyImage = false;
    bool editableImage = false;
    bool trashable = false;
    bool labelable = false;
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

bool SameFacts(const ItemPermissions::Facts& a, const ItemPermissions::Facts& b) {
    return a.known == b.known && a.folder == b.folder && a.link == b.link && a.immutable == b.immutable &&
           a.mode == b.mode && a.uid == b.uid && a.gid == b.gid;
}

bool IsKept(const Facts& f) {
    const SelectionFacts& kept = Kept();
    return SameObject(kept.folder, f.folder) && SameObject(kept.contents, f.contents) &&
           kept.selectedAt == f.selectedAt;
}

// The kept walk weighed the folder as it is now, for the same user.
bool WalkHolds(const ItemPermissions::Facts& folderFacts, const ItemPermissions::Who& who) {
    const SelectionFacts& kept = Kept();
    return kept.walked && kept.whoUid == who.uid && SameFacts(kept.folderFacts, folderFacts);
}

// The item whose name tells the picture type, without asking the file
// system: a file that stands for its alias's target is named by the target
// a worker last found.
FolderItem NamedItem(const KavioFile& file) {
    return file.ShouldResolveAlias.load() ? file.LastKnownFolderItem() : file.LastKnownItem();
}

// Some selected item exists and is an alias, as the folder's listing (and
// its watch) saw them: the file system is asked nothing.
bool AnyAlias(const std::vector<KavioFileRef>& files) {
    return std::any_of(files.cbegin(), files.cend(), [](const KavioFileRef& file) {
        return file && file->LastKnownIsAlias() && file->LastKnownExists();
    });
}

// One walk in order: a seven-type picture settles both facts; otherwise the
// item counts for any type when it is a picture at all. The type test reads
// the name's extension only: each extension is asked once, and a run of
// items of one extension (the usual folder) is told apart by a comparison
// of its end, not a lookup per item.
void ImageFacts(const QList<FolderItem>& items, bool& any, bool& editable) {
    any = editable = false;
    struct Kind {
        bool editable = false, any = false;
    };
    const auto kindOf = [](const FolderItem& item) {
        return Kind{BasicFileInfo::FInfo_IsImageFile(item, true), BasicFileInfo::FInfo_IsImageFile(item, false)};
    };
    QHash<QByteArray, Kind> kinds;
    QByteArray runKey;
    Kind run;
    bool inRun = false;
    for (const FolderItem& item : items) {
        const QByteArray& path = item.PathBytes();
        // The name's last period and the slash before the name, read from
        // the end (a name is short, a path need not be).
        qsizetype slash = path.size() - 1, dot = -1;
        for (; slash >= 0 && path[slash] != '/'; --slash)
            if (dot < 0 && path[slash] == '.') dot = slash;
        Kind kind;
        if (dot == slash + 1) {
            // A name whose only period leads it: a kind of its own.
            kind = kindOf(item);
        } else {
            const QByteArrayView key = dot >= 0 ? QByteArrayView(path).sliced(dot) : QByteArrayView();
            if (!inRun || key != QByteArrayView(runKey)) {
                runKey = key.toByteArray();
                auto it = kinds.constFind(runKey);
                if (it == kinds.constEnd()) it = kinds.insert(runKey, kindOf(item));
                run = *it;
                inRun = true;
            }
            kind = run;
        }
        if (kind.editable) {
            any = editable = true;
            return;
        }
        any = any || kind.any;
    }
}

// Keeps this selection as the one the facts are about (nothing walked yet).
void Keep(const Facts& f) {
    SelectionFacts fresh;
    fresh.folder = f.folder;
    fresh.contents = f.contents;
    fresh.selectedAt = f.selectedAt;
    Kept() = std::move(fresh);
}

QList<FolderItem> NamedItems(const std::vector<KavioFileRef>& files) {
    QList<FolderItem> items;
    items.reserve(qsizetype(files.size()));
    for (const KavioFileRef& file : files) {
        if (!file) continue;
        FolderItem item = NamedItem(*file);
        if (!item.IsNull()) items.append(std::move(item));
    }
    return items;
}

// Whether the system lets some selected file leave its folder (for one
// outside every trash), and take a label, by the facts the model holds.
void PermissionFacts(const Facts& f, const std::vector<KavioFileRef>& files, const ItemPermissions::Who& who,
                     SelectionFacts& kept) {
    kept.trashable = kept.labelable = false;
    const QList<FolderItem> trashes = kept.items.isEmpty() ? QList<FolderItem>() : KavioTrashPlaces::Trashes();
    for (const KavioFileRef& file : files) {
        if (!file) continue;
        const ItemPermissions::Facts facts = file->LastKnownPermissions();
        if (!kept.trashable && !KavioTrashPlaces::LiesInTrash(NamedItem(*file), trashes))
            kept.trashable = ItemPermissions::MoveOut(f.folder->HoldingFolderFacts(*file), facts, who) ==
                             ItemPermissions::Refusal::None;
        if (!kept.labelable)
            kept.labelable = ItemPermissions::SetAttributes(facts, who) == ItemPermissions::Refusal::None;
        if (kept.trashable && kept.labelable) return;
    }
}

void Walk(const Facts& f, const ItemPermissions::Facts& folderFacts, const ItemPermissions::Who& who) {
    SelectionFacts& kept = Kept();
    const std::vector<KavioFileRef> files = SelectedFiles(f);
    kept.items = NamedItems(files);
    kept.showRoot = f.pickup ? f.selected : AnyAlias(files);
    ImageFacts(kept.items, kept.anyImage, kept.editableImage);
    PermissionFacts(f, files, who, kept);
    kept.folderFacts = folderFacts;
    kept.whoUid = who.uid;
    kept.walked = true;
}

bool ClipboardHasPicture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

} // namespace

Facts Read(ViewerInterface& viewer, const ItemPermissions::Who& who) {
    Facts f;
    f.window = viewer.Status();
    if (!f.window) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no window status"));
    f.tab = f.window->GetStatus();
    if (!f.tab) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no tab status"));
    f.clipboardPicture = ClipboardHasPicture();
    f.folder = viewer.Folder();
    if (!f.folder) throw NilObjectException(QStringLiteral("ViewerOFI_SetMenu: no folder"));
    f.contents = f.folder->Items();
    const size_t count = f.contents ? f.contents->size() : 0;
    for (size_t i = 0; i < count; ++i) {
        if ((*f.contents)[i]->IsSelected()) f.selectedAt.push_back(uint32_t(i));
    }
    f.selected = !f.selectedAt.empty();
    if (!IsKept(f)) Keep(f);
    f.present = f.folder->LastKnownExists(); // the folder's change watch sees it go
    if (f.present) {
        f.notEmpty = f.folder->Count() != 0;
        const ItemPermissions::Facts folderFacts = f.folder->LastKnownPermissions();
        f.mayMakeItems = ItemPermissions::MakeIn(folderFacts, who) == ItemPermissions::Refusal::None;
        f.pickup = dynamic_cast<KavioPickUpFolder*>(f.folder.get()) != nullptr;
        f.trash = KavioTrashFolder::IsTrash(f.folder.get());
        if (!WalkHolds(folderFacts, who)) Walk(f, folderFacts, who);
        const SelectionFacts& kept = Kept();
        f.showRoot = kept.showRoot;
        f.anyImage = kept.anyImage;
        f.editableImage = kept.editableImage;
        f.trashable = kept.trashable;
        f.labelable = kept.labelable;
    }
    viewer.History_Enable(f.back, f.forward);
    return f;
}

std::vector<KavioFileRef> SelectedFiles(const Facts& facts) {
    std::vector<KavioFileRef> files;
    files.reserve(facts.selectedAt.size());
    for (uint32_t at : facts.selectedAt) files.push_back((*facts.contents)[at]);
    return files;
}

QList<FolderItem> SelectedItems(const Facts& facts) {
    if (Kept().walked && IsKept(facts)) return Kept().items;
    return NamedItems(SelectedFiles(facts));
}

bool OpenWithIsCurrent(const QMenu* menu) { return menu && Kept().openWithFilled == menu; }

void MarkOpenWithFilled(QMenu* menu) {
    Kept().openWithFilled = menu;
    if (menu) menu->setProperty(kOpenWithFilledFor, QVariant());
}

bool OpenWithIsFilledFor(const QMenu* menu, const QString& key) {
    if (!menu) return false;
    const QVariant filled = menu->property(kOpenWithFilledFor);
    return filled.isValid() && filled.toString() == key;
}

void MarkOpenWithFilledFor(QMenu* menu, const QString& key) {
    Kept().openWithFilled = nullptr;
    if (menu) menu->setProperty(kOpenWithFilledFor, key);
}

void Forget() { Kept() = SelectionFacts(); }

} // namespace kavio::ViewerOFIMenuFacts
