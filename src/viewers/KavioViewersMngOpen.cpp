// KavioViewersMng: the item open dispatcher.
#include "viewers/KavioViewersMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/PlanePrefsViewer.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/RegularFile.h"
#include "platform/imaging/ImageFile.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersHooks.h"
#include "viewers/PictureViewerAccess.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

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

// ---------------------------------------------------------------- the route, learnt off the main thread

// Where one item goes, and what its window, message or chooser needs, all
// learnt from the item's facts read once (its kind, its content's type,
// whether a reader here takes it, the settings of a settings document). The
// look at the disk runs on a worker; the main thread acts on the answer and
// reads no file.
struct Route {
    enum class Way { Skip, Folder, NotAFile, Settings, Picture, Unshown, Other };
    FolderItem item;
    Way way = Way::Skip;
    PathKind kind = PathKind::Missing;              // NotAFile: what the item is
    std::shared_ptr<const PlanePrefs> settings;    // Settings: the document as read
    KavioFileRef picture;                           // Picture: the file with its facts
    QString why;                                    // Unshown: why the viewer cannot show it
    KavioViewersHooks::OpenWithOffer offer;         // Unshown: its chooser, ready
    bool failed = false;                            // the look raised (logged)
};

// The kind a followed stat tells: a link that leads nowhere counts as gone.
PathKind KindOf(const FileStat& facts) {
    if (!facts.exists || S_ISLNK(facts.mode)) return PathKind::Missing;
    return KindOfMode(facts.mode);
}

// Why a file named or typed as a picture cannot be shown, from the reader's
// check; empty for a file that is no picture (it goes to the applications
// without a word).
QString WhyUnshown(const FolderItem& item, const imaging::ShowCheck& check) {
    if (check.noDecoder) return MC::FillMsg(MC::Msg_FileAction_NoDecoder(), item.DisplayName(), check.typeName);
    if (!BasicFileInfo::FInfo_IsImageFile(item)) return {};
    // The system's reason when the file did not open; else no reader here
    // takes its content (damaged, or a variant of its type that the decoder
    // does not read: a TGA of the format's first version).
    return check.error.isEmpty()
               ? MC::FillMsg(MC::Msg_FileAction_ContentNotRead(), item.DisplayName(), check.typeName)
               : MC::FillMsg(MC::Msg_FileAction_NotReadable(), item.DisplayName(), check.error);
}

// The look at one item (worker). `skipMissing`: an item that is not there is
// passed over (several items); else it goes on to the applications, whose
// chooser passes it over in turn (one item).
Route Look(const FolderItem& item, bool skipMissing, const KavioViewersHooks::OpenWithPromptHook& prompt,
           const QString& sender) {
    Route route;
    route.item = item;
    try {
        const FileStat facts = item.Stat(StatLinks::Follow);
        if (skipMissing && !facts.exists) return route;
        if (KavioViewersMngOpenFVM::ViewerMng_IsFolderCanOpenViewer(item, facts)) {
            route.way = Route::Way::Folder;
            return route;
        }
        route.kind = KindOf(facts);
        if (IsSpecialKind(route.kind)) {
            route.way = Route::Way::NotAFile;
            return route;
        }
        if (IsPrefDocument(item)) {
            route.settings = std::make_shared<const PlanePrefs>(item);
            route.way = Route::Way::Settings;
            return route;
        }
        route.way = Route::Way::Other;
        if (route.kind != PathKind::Regular) return route; // gone: the chooser passes it over
        const imaging::ShowCheck check = imaging::CheckShowable(item);
        if (check.showable) {
            route.picture = KavioFile::New(item, facts);
            route.way = Route::Way::Picture;
        } else if (check.kind == PathKind::Regular) {
            route.why = WhyUnshown(item, check);
            if (!route.why.isEmpty()) {
                route.way = Route::Way::Unshown;
                if (prompt) route.offer = prompt({item});
            }
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(sender, QString::fromUtf8(e.what()));
        route = Route();
        route.item = item;
        route.failed = true;
    }
    return route;
}

// ---------------------------------------------------------------- acting on it (main thread)

void OpenPrefDocument(const PlanePrefs& prefs) { PlanePrefDebugMng::OpenPlanePrefViewer(&prefs); }

// A named pipe, a device or a socket is never read: the user is told what it
// is (reading it could wait for ever).
void TellNotAFile(const FolderItem& item, PathKind kind) {
    const QString what = kind == PathKind::Fifo     ? MC::FileKind_NamedPipe()
                         : kind == PathKind::Socket ? MC::FileKind_Socket()
                                                    : MC::FileKind_Device();
    LogMng::AddToLog(QStringLiteral("KavioViewersMng"),
                     QStringLiteral("not opened: ") + item.NativePath() + QStringLiteral(": ") + SpecialKindReason(kind));
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_FileAction_NotAFile(), item.DisplayName(), what),
                                MC::Msg_FileAction_NotAFileDet(), MC::OK(), QString(), 2);
}

int64_t Offer(const KavioViewersHooks::OpenWithOffer& offer, const QString& why, int64_t nothing) {
    if (!offer) {
        ErrMng::LogError(QStringLiteral("KavioViewersMng"), QStringLiteral("OpenFileWithPrompt: no application chooser"));
        return nothing;
    }
    return offer(nullptr, why) ? kHandedOver : nothing;
}

int64_t ActOnOne(const Route& route, const KavioViewersHooks::OpenWithOffer& others) {
    switch (route.way) {
    case Route::Way::Skip: return kNothingToOpen;
    case Route::Way::Folder: return KavioViewersMngOpenFVM::OpenNewFolderViewer(route.item) ? kHandedOver : kFailed;
    case Route::Way::NotAFile: TellNotAFile(route.item, route.kind); return kNothingOffered;
    case Route::Way::Settings: OpenPrefDocument(*route.settings); return kHandedOver;
    case Route::Way::Picture: return PictureViewerAccess::OpenBackground({route.picture}) ? kHandedOver : kFailed;
    case Route::Way::Unshown: return Offer(route.offer, route.why, kNoneOffered);
    case Route::Way::Other: return Offer(others, QString(), kNoneOffered);
    }
    return kFailed;
}

// Settings documents open while the items are walked, then the folder
// windows in order, then the picture viewer once for every picture, the
// pictures it cannot show each with its reason, the items that are no file,
// and last one chooser for all the others (none when learning what it
// offers failed: logged already).
int64_t ActOnMany(const QList<Route>& routes, const KavioViewersHooks::OpenWithOffer& others, bool othersFailed,
                  const QString& sender) {
    int64_t result = kHandedOver;
    auto keep = [&result](int64_t code) { result = std::max(result, code); };
    QList<FolderItem> folders;
    QList<KavioFileRef> pictures;
    QList<const Route*> unshown;
    QList<const Route*> special;
    bool anyOther = false;
    for (const Route& route : routes) {
        switch (route.way) {
        case Route::Way::Skip:
            if (route.failed) keep(kFailed);
            break;
        case Route::Way::Folder: folders << route.item; break;
        case Route::Way::NotAFile: special << &route; break;
        case Route::Way::Settings:
            keep(Guarded(sender, [&] {
                OpenPrefDocument(*route.settings);
                return kHandedOver;
            }));
            break;
        case Route::Way::Picture: pictures << route.picture; break;
        case Route::Way::Unshown: unshown << &route; break;
        case Route::Way::Other: anyOther = true; break;
        }
    }
    for (const FolderItem& folder : folders)
        keep(Guarded(sender, [&] { return KavioViewersMngOpenFVM::OpenNewFolderViewer(folder) ? kHandedOver : kFailed; }));
    if (!pictures.isEmpty())
        keep(Guarded(sender, [&] { return PictureViewerAccess::OpenBackground(pictures) ? kHandedOver : kFailed; }));
    for (const Route* route : unshown)
        keep(Guarded(sender, [&] { return Offer(route->offer, route->why, kNothingOffered); }));
    for (const Route* route : special)
        keep(Guarded(sender, [&] {
            TellNotAFile(route->item, route->kind);
            return kNothingOffered;
        }));
    if (anyOther) keep(othersFailed ? kFailed : Guarded(sender, [&] { return Offer(others, QString(), kNothingOffered); }));
    return result;
}

// Opens whose answer has not come yet (main thread).
int gUnderWay = 0;

// Looks at the items on a thread of their own and acts on the answer on the
// main thread. The thread is never joined: a disk that does not answer holds
// that thread alone, never a window, and a quit waits for nothing it does.
void Dispatch(const QList<FolderItem>& items, bool one, OpenDone done) {
    // The hook is taken here, on the main thread that registers it.
    const KavioViewersHooks::OpenWithPromptHook prompt = KavioViewersHooks::OpenWithPrompt();
    const QString sender = one ? QStringLiteral("KavioViewersMng.OpenFolderItem")
                               : QStringLiteral("KavioViewersMng.OpenFolderItems");
    ++gUnderWay;
    StartDetachedThread([items, one, prompt, sender, done = std::move(done)]() mutable {
        SetThreadName("kavio-open");
        QList<Route> routes;
        QList<FolderItem> rest;
        for (const FolderItem& item : items) {
            routes << Look(item, !one, prompt, sender);
            if (routes.constLast().way == Route::Way::Other) rest << item;
        }
        // One chooser for all the others, learnt here too.
        KavioViewersHooks::OpenWithOffer others;
        bool othersFailed = false;
        if (!rest.isEmpty() && prompt) {
            try {
                others = prompt(rest);
            } catch (const std::exception& e) {
                ErrMng::LogError(sender, QString::fromUtf8(e.what()));
                othersFailed = true;
            }
        }
        MainThreadCallbackExecutor::Post([routes = std::move(routes), others = std::move(others), othersFailed, one,
                                          sender, done = std::move(done)] {
            --gUnderWay;
            int64_t result;
            if (one) {
                const Route& route = routes.constFirst();
                result = route.failed || (othersFailed && route.way == Route::Way::Other)
                             ? kFailed
                             : Guarded(sender, [&] { return ActOnOne(route, others); });
            } else {
                result = ActOnMany(routes, others, othersFailed, sender);
            }
            if (done) done(result);
        });
    });
}

} // namespace

void OpenFolderItem(const FolderItem& item, OpenDone done) {
    if (item.IsNull()) {
        if (done) done(kNothingToOpen);
        return;
    }
    Dispatch({item}, true, std::move(done));
}

void OpenFolderItems(const QList<FolderItem>& items, OpenDone done) {
    if (items.isEmpty()) {
        if (done) done(kNothingToOpen);
        return;
    }
    Dispatch(items, false, std::move(done));
}

int OpensUnderWay() { return gUnderWay; }

void RefreshAllViewers() {
    LogMng::AddToLog(QStringLiteral("KavioViewersMng"), QStringLiteral("全てのビューアを強制的に再描画します"));
    KavioViewersMngOpenFVM::RefreshAllFolderViewer();
}

} // namespace kavio::KavioViewersMng
