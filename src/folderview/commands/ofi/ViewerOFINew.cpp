// New items in the shown folder: a new folder, a pasted picture, a dropped
// picture. Each is made under a free name without ever replacing an item
// another program put there in the meantime.
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/AppPref.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/commands/ofi/ViewerOFICallbacks.h"
#include "folderview/commands/ofi/ViewerOFIHooks.h"
#include "messages/MC.h"
#include "model/kinds/KavioTrashFolder.h"
#include "platform/files/FileAction.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <algorithm>

namespace kavio::ViewerOptionalFuncsInterface {

namespace {

const QString kViewerOFINewSender = QStringLiteral("ViewerOFI");
const QString kNewImgBody = QStringLiteral("NewImg");
constexpr int kCreateTries = 3; // a name taken between the proposal and the creation

// A name a script may give: one plain name, not a path and not "." or "..".
bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The new folder's item under a free form of the name; nil when none could
// be made.
FolderItem MakeFreeFolder(const FolderItem& parent, const QString& name) {
    for (int i = 0; i < kCreateTries; ++i) {
        const QString free = FileAction::FindName(parent, name, QString());
        if (free.isEmpty()) return FolderItem();
        const FolderItem child = parent.Child(free);
        if (child.CreateAsFolder() == 0 && child.IsFolder()) return child;
        if (!child.Exists()) return FolderItem(); // refused for another reason than the name
    }
    return FolderItem();
}

// Whether the folder lists an item of the name, as last seen.
bool ListsAsSeen(KavioFolder& folder, const QString& name) {
    const KavioFolder::ContentsRef items = folder.Items();
    return std::any_of(items->begin(), items->end(), [&name](const KavioFileRef& file) {
        return file && file->LastKnownExists() && file->LastKnownTrueItem().Name() == name;
    });
}

QByteArray StoredPasteSettings() {
    const auto pm = AppPref::PM();
    if (!pm) return QByteArray();
    const Variant value = pm->GetPref(QString::fromLatin1(AppPref::Keys::PasteImgExporterSettings));
    return value.VarType() == Variant::TypeString ? value.ToBytes() : QByteArray();
}

void StorePasteSettings(const QByteArray& settings) {
    if (const auto pm = AppPref::PM())
        pm->SetPref(QString::fromLatin1(AppPref::Keys::PasteImgExporterSettings), Variant::FromBytes(settings));
}

// The exporter for the settings; PNG, logged, when the exporter refuses a
// stored text (it may come from another version or be damaged).
std::unique_ptr<KavioGraphicsExporter> PasteExporter(const QByteArray& settings) {
    const QByteArray text = settings.isEmpty() ? QByteArrayLiteral("PNG") : settings;
    try {
        return std::make_unique<KavioGraphicsExporter>(text);
    } catch (const UnsupportedFormatException& e) {
        ErrMng::LogError(kViewerOFINewSender, QStringLiteral("ERR@PasteImg,stored settings refused, PNG used:") + e.Message());
        return std::make_unique<KavioGraphicsExporter>(QByteArrayLiteral("PNG"));
    }
}

// The picture written under a free name ("NewImg" and the extension) in the
// folder as last seen, on a worker while the windows go on answering; nil
// when it was not written. `then` runs there on what was made.
FolderItem WriteNewPicture(const KavioFolder& folder, std::shared_ptr<const KavioGraphicsExporter> exporter,
                           const Picture& picture, const QString& extension,
                           std::function<void(const FolderItem&)> then = nullptr) {
    const FolderItem parent = folder.LastKnownTrueItem();
    if (parent.IsNull()) return FolderItem();
    const std::optional<FolderItem> made = WaitForWorker<FolderItem>(
        "kavio-newimg",
        [exporter = std::move(exporter), parent, picture, extension, then = std::move(then), body = kNewImgBody] {
            const FolderItem written = exporter->SaveNewPicture(
                parent, [&] { return FileAction::FindName(parent, body, extension); }, picture);
            if (!written.IsNull() && then) then(written);
            return written;
        },
        WaitedWork::UserWaits);
    return made ? *made : FolderItem();
}

Picture ClipboardPicture() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage()) return nullptr;
    return PictureObject::FromImage(clipboard->image());
}

} // namespace

bool ViewerOFI_CreateFolder(const ViewerInterfaceRef& viewer, const QString& name) {
    if (!viewer) return false;
    const KavioFolderRef folder = viewer->Folder();
    // The folder as last seen; the new one is made on a worker while the
    // window keeps answering.
    if (!folder->LastKnownExists() || KavioTrashFolder::IsTrash(folder.get())) return false;
    if (!IsPlainName(name)) {
        ErrMng::LogError(kViewerOFINewSender, QStringLiteral("ERR@CreateFolder,not a plain name:") + name);
        return false;
    }
    const FolderItem parent = folder->LastKnownTrueItem();
    const std::optional<FolderItem> made =
        WaitForWorker<FolderItem>("kavio-newfolder", [parent, name] { return MakeFreeFolder(parent, name); });
    if (!made || made->IsNull()) return false;
    const MivoCallbackRef select = ViewerOFICallbacks::CreateCallback_CreateFolder(viewer, made->Name());
    // The folder may have listed it already while the worker was at it.
    if (ListsAsSeen(*folder, made->Name()))
        MainThreadCallbackExecutor::Execute(select);
    else
        folder->AddEventListener(select, KavioFolder::kContentsChanged);
    return true;
}

bool ViewerOFI_CreateFolder(const ViewerInterfaceRef& viewer) {
    return ViewerOFI_CreateFolder(viewer, MC::DefautlFolderName());
}

bool ViewerOFI_PasteImg(const ViewerInterfaceRef& viewer, bool withSettings) {
    if (!viewer) return false;
    const Picture picture = ClipboardPicture();
    if (!picture) return false;
    const KavioFolderRef folder = viewer->Folder();
    if (!folder->LastKnownExists() || KavioTrashFolder::IsTrash(folder.get())) return false;
    const std::shared_ptr<KavioGraphicsExporter> exporter =
        PasteExporter(withSettings ? StoredPasteSettings() : QByteArray());
    exporter->IsFormatChangableInSettingsDialog = true;
    exporter->IsSizeChangableInSettingsDialog = true;
    if (withSettings && exporter->HasSettingsDialog() &&
        !ViewerOFIHooks::RequestExportSettings(*exporter, picture, viewer->ViewerWindow()))
        return false;
    const FolderItem made = WriteNewPicture(*folder, exporter, picture, exporter->DefaultExtension());
    if (made.IsNull()) return false;
    if (withSettings) StorePasteSettings(exporter->SettingsDescription());
    folder->AddEventListener(ViewerOFICallbacks::CreateCallback_PasteImg(viewer, made.Name()),
                             KavioFolder::kContentsChanged);
    return true;
}

bool ViewerOFI_CreateImgFile(const ViewerInterfaceRef& viewer, const Picture& picture) {
    if (!viewer || !picture) return false;
    const KavioFolderRef folder = viewer->Folder();
    if (!folder->LastKnownExists() || KavioTrashFolder::IsTrash(folder.get())) return false;
    const FolderItem made =
        WriteNewPicture(*folder, std::make_shared<KavioGraphicsExporter>(QByteArrayLiteral("TIFF")), picture,
                        QStringLiteral("TIFF"), [](const FolderItem& written) { KavioFile::New(written)->UpdatePICTResource(nullptr); });
    return !made.IsNull();
}

} // namespace kavio::ViewerOptionalFuncsInterface
