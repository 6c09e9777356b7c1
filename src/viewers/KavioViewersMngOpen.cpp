// KavioViewersMng: the item open dispatcher.
#include "viewers/KavioViewersMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/PlanePrefsViewer.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/RegularFile.h"
#include "platform/imaging/ImageFile.h"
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

// A named pipe, a device or a socket is never read: the user is told what it
// is (reading it could wait for ever).
bool TellIfNotAFile(const FolderItem& item) {
    const PathKind kind = KindOfPath(item.PathBytes());
    if (!IsSpecialKind(kind)) return false;
    const QString what = kind == PathKind::Fifo     ? MC::FileKind_NamedPipe()
                         : kind == PathKind::Socket ? MC::FileKind_Socket()
                                                    : MC::FileKind_Device();
    LogMng::AddToLog(QStringLiteral("KavioViewersMng"),
                     QStringLiteral("not opened: ") + item.NativePath() + QStringLiteral(": ") + SpecialKindReason(kind));
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_FileAction_NotAFile(), item.DisplayName(), what),
                                MC::Msg_FileAction_NotAFileDet(), MC::OK(), QString(), 2);
    return true;
}

// Where a file goes: the picture viewer when a reader here takes it (by its
// content, whatever its name), else the applications of the desktop; a file
// named or typed as a picture that cannot be shown is offered with the
// reason.
struct FileRoute {
    bool picture = false;
    QString why; // not empty: a picture the viewer cannot show, and why
};

FileRoute RouteOf(const FolderItem& item) {
    FileRoute route;
    const imaging::ShowCheck check = imaging::CheckShowable(item);
    if (check.showable) {
        route.picture = true;
        return route;
    }
    if (check.kind != PathKind::Regular) return route; // gone meanwhile: the chooser passes it over
    if (check.noDecoder) {
        route.why = MC::FillMsg(MC::Msg_FileAction_NoDecoder(), item.DisplayName(), check.typeName);
    } else if (BasicFileInfo::FInfo_IsImageFile(item)) {
        // The system's reason when the file did not open; else no reader
        // here takes its content (damaged, or a variant of its type that
        // the decoder does not read: a TGA of the format's first version).
        route.why = check.error.isEmpty()
                        ? MC::FillMsg(MC::Msg_FileAction_ContentNotRead(), item.DisplayName(), check.typeName)
                        : MC::FillMsg(MC::Msg_FileAction_NotReadable(), item.DisplayName(), check.error);
    }
    return route;
}

int64_t OfferToApplications(const FolderItem& item, const QString& why, int64_t nothing) {
    FList list;
    list.AddFile(item);
    return KavioViewersHooks::OpenFileWithPrompt(list, nullptr, why) ? kHandedOver : nothing;
}

int64_t OpenOne(const FolderItem& item) {
    if (KavioViewersMngOpenFVM::ViewerMng_IsFolderCanOpenViewer(item)) return KavioViewersMngOpenFVM::OpenNewFolderViewer(item) ? kHandedOver : kFailed;
    if (TellIfNotAFile(item)) return kNothingOffered;
    if (IsPrefDocument(item)) {
        OpenPrefDocument(item);
        return kHandedOver;
    }
    const FileRoute route = RouteOf(item);
    if (route.picture) return PictureViewerAccess::OpenBackground(FList(item)) ? kHandedOver : kFailed;
    return OfferToApplications(item, route.why, kNoneOffered);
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
    QList<std::pair<FolderItem, QString>> unshown; // pictures the viewer cannot show, and why
    QList<FolderItem> special;                     // named pipes, devices, sockets
    FList others;
    for (const FolderItem& item : items) {
        if (BasicFileInfo::CheckBasicalFileErr(item)) continue;
        if (KavioViewersMngOpenFVM::ViewerMng_IsFolderCanOpenViewer(item)) {
            folders << item;
        } else if (IsSpecialKind(KindOfPath(item.PathBytes()))) {
            special << item;
        } else if (IsPrefDocument(item)) {
            keep(Guarded(sender, [&] {
                OpenPrefDocument(item);
                return kHandedOver;
            }));
        } else if (const FileRoute route = RouteOf(item); route.picture) {
            pictures.AddFile(item);
        } else if (!route.why.isEmpty()) {
            unshown.append({item, route.why});
        } else {
            others.AddFile(item);
        }
    }
    for (const FolderItem& folder : folders)
        keep(Guarded(sender, [&] { return KavioViewersMngOpenFVM::OpenNewFolderViewer(folder) ? kHandedOver : kFailed; }));
    if (pictures.Count() > 0)
        keep(Guarded(sender, [&] { return PictureViewerAccess::OpenBackground(pictures) ? kHandedOver : kFailed; }));
    for (const auto& entry : unshown)
        keep(Guarded(sender, [&] { return OfferToApplications(entry.first, entry.second, kNothingOffered); }));
    for (const FolderItem& item : special)
        keep(Guarded(sender, [&] { return TellIfNotAFile(item) ? kNothingOffered : kHandedOver; }));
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
