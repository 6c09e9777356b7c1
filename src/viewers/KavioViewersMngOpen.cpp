// KavioViewersMng: the item open dispatcher.
#include "viewers/KavioViewersMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/PlanePrefsViewer.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/PictureViewerAccess.h"

#include <algorithm>
#include <functional>

namespace kavio::KavioViewersMng {

namespace {

namespace KavioViewersMngOpenFVM = FolderViewerMng;

// The codes of the Part's dispatcher, also the order of their weight.
constexpr int64_t kHandedOver = 0;
constexpr int64_t kNothingOffered = 1;
constexpr int64_t kNothingToOpen = 2;
constexpr int64_t kNoneOffered = 100;
constexpr int64_t kFailed = 1000;

// A settings document by its extension ("ppref", any case); a bare name
// without a dot has no extension.
bool IsPrefDocument(const FolderItem& item) {
    return BasicFileInfo::FInfo_GetFileNameExtension(item).compare(QLatin1String("ppref"), Qt::CaseInsensitive) == 0;
}

void OpenPrefDocument(const FolderItem& item) {
    const PlanePrefs prefs(item);
    PlanePrefDebugMng::OpenPlanePrefViewer(&prefs);
}

// Runs one step; an error is logged under the sender and answers kFailed.
int64_t Guarded(const QString& sender, const std::function<int64_t()>& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        ErrMng::LogError(sender, QString::fromUtf8(e.what()));
    } catch (...) {
        ErrMng::LogError(sender, QStringLiteral("unknown exception"));
    }
    return kFailed;
}

int64_t OpenOne(const FolderItem& item) {
    if (KavioViewersMngOpenFVM::ViewerMng_IsFolderCanOpenViewer(item)) return KavioViewersMngOpenFVM::OpenNewFolderViewer(item) ? kHandedOver : kFailed;
    if (BasicFileInfo::FInfo_IsImageFile(item))
        return PictureViewerAccess::OpenBackground(FList(item)) ? kHandedOver : kFailed;
    if (IsPrefDocument(item)) {
        OpenPrefDocument(item);
        return kHandedOver;
    }
    FList list;
    list.AddFile(item);
    return KavioViewersHooks::OpenFileWithPrompt(list, nullptr) ? kHandedOver : kNoneOffered;
}

} // namespace

int64_t OpenFolderItem(const FolderItem& item) {
    if (item.IsNull()) return kNothingToOpen;
    return Guarded(QStringLiteral("KavioViewersMng.OpenFolderItem"), [&] { return OpenOne(item); });
}

int64_t OpenFolderItems(const QList<FolderItem>& items) {
    if (items.isEmpty()) return kNothingToOpen;
    const QString sender = QStringLiteral("KavioViewersMng.OpenFolderItems");
    int64_t result = kHandedOver;
    auto keep = [&result](int64_t code) { result = std::max(result, code); };

    QList<FolderItem> folders;
    FList pictures;
    FList others;
    for (const FolderItem& item : items) {
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        if (KavioViewersMngOpenFVM::ViewerMng_IsFolderCanOpenViewer(item)) {
            folders << item;
        } else if (BasicFileInfo::FInfo_IsImageFile(item)) {
            pictures.AddFile(item);
        } else if (IsPrefDocument(item)) {
            keep(Guarded(sender, [&] {
                OpenPrefDocument(item);
                return kHandedOver;
            }));
        } else {
            others.AddFile(item);
        }
    }
    for (const FolderItem& folder : folders)
        keep(Guarded(sender, [&] { return KavioViewersMngOpenFVM::OpenNewFolderViewer(folder) ? kHandedOver : kFailed; }));
    if (pictures.Count() > 0)
        keep(Guarded(sender, [&] { return PictureViewerAccess::OpenBackground(pictures) ? kHandedOver : kFailed; }));
    if (others.Count() > 0)
        keep(Guarded(sender, [&] {
            return KavioViewersHooks::OpenFileWithPrompt(others, nullptr) ? kHandedOver : kNothingOffered;
        }));
    return result;
}

void RefreshAllViewers() {
    LogMng::AddToLog(QStringLiteral("KavioViewersMng"), QStringLiteral("全てのビューアを強制的に再描画します"));
    KavioViewersMngOpenFVM::RefreshAllFolderViewer();
}

} // namespace kavio::KavioViewersMng
