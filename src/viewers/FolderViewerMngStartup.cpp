// FolderViewerMng: start-up (settings, toolbar reset, default state, saved
// windows), the save at quit and the end.
#include "viewers/FolderViewerMng.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "model/KavioFolder.h"
#include "viewers/FolderViewerMngLock.h"
#include "viewers/FolderViewerMngState.h"

#include <memory>
#include <optional>
#include <vector>

namespace kavio::FolderViewerMng {

namespace {

const QString kSender = QStringLiteral("ViewerMng");
// Stored settings below this version had other toolbar items.
constexpr int64_t kToolBarVersion = 102;

QString Key(const char* key) { return QString::fromLatin1(key); }

// Read only when tagged and of a compatible version (100 is, 101 is not).
bool IsReadable(const DictionaryRef& stored) {
    if (!stored || !stored->HasKey(Key(AppPref::Keys::FolderViewerMng))) return false;
    const Variant compVer = stored->Lookup(QStringLiteral("CompVer"), Variant());
    return compVer.VarType() == Variant::TypeInteger && compVer.IntegerValue() < 101;
}

// The stored "Version" as a number; none when it is missing or no number.
std::optional<int64_t> StoredVersion(const DictionaryRef& stored) {
    try {
        const Variant value = stored->Lookup(QStringLiteral("Version"), Variant());
        if (value.IsNil()) return std::nullopt;
        bool ok = false;
        const int64_t version = value.StringValue().trimmed().toLongLong(&ok);
        if (ok) return version;
    } catch (const std::exception& e) {
        LogMng::AddToLog(kSender, ErrMng::MessageOf(e));
    }
    ErrMng::LogError(kSender, QStringLiteral("The stored settings have no readable Version"));
    return std::nullopt;
}

// Empties the toolbar folder, last item first, links removed as links.
void ResetToolBarFolder() {
    const auto folder = std::dynamic_pointer_cast<KavioFile>(SpFolders::ToolBar());
    const FolderItem item = folder ? folder->TrueFolderItem() : FolderItem();
    if (item.IsNull()) return;
    const QList<FolderItem> children = item.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (const int error = it->DeleteTree())
            LogMng::AddToLog(kSender, QStringLiteral("ToolBar item not removed (errno %1): ").arg(error) + it->NativePath());
    }
}

void ReadStoredSettings() {
    const DictionaryRef stored = AppPref::AppPref_GetDict(Key(AppPref::Keys::FolderViewerMng));
    SetShouldCreatePreviewResource(false);
    SetShouldLoadPDF(true);
    SetShouldLoadPreviewFromDataFork(true);
    SetShouldSaveViewerStates(true);
    SetOpeningAnimationType(0);
    if (!IsReadable(stored)) return;
    const std::optional<int64_t> version = StoredVersion(stored);
    detail::ReadSettings(stored);
    if (version && *version < kToolBarVersion) ResetToolBarFolder();
}

void ApplyDefaultViewerStates() {
    const DictionaryRef defaults = AppPref::AppPref_GetDict(Key(AppPref::Keys::DefaultViewerStates));
    detail::SetDefaultViewerStates(defaults);
    if (!defaults || defaults->Count() == 0) return;
    ViewerWindowStatus::SetDefaults(defaults);
    LogMng::AddToLog(kSender, QStringLiteral("標準のビューア状態を読み込みました"));
}

// The state dictionary of one saved window; nullptr for an entry that holds
// none (the window then opens in the state of a new one).
DictionaryRef SavedState(const Variant& entry) {
    if (entry.VarType() != Variant::TypeString) return nullptr;
    try {
        return DictionaryServices::Dictionary_InitDictWithArchive(entry.ToBytes());
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("ViewerMng(Folder)"), QStringLiteral("保存された一覧ビューアの復元に失敗しました: ") +
                                                                  ErrMng::MessageOf(e));
        return nullptr;
    }
}

// Restores one saved window; true when it stands.
bool RestoreViewer(const Variant& entry) {
    const ViewerRef viewer = ViewerFactory::Make();
    if (!viewer) return false;
    bool restored = false;
    try {
        restored = viewer->SetArchiveViewer(SavedState(entry));
    } catch (const std::exception& e) {
        LogMng::AddToLog(kSender, ErrMng::MessageOf(e));
    }
    if (restored) return true;
    viewer->Close();
    ErrMng::LogError(QStringLiteral("ViewerMng(Folder)"), QStringLiteral("保存された一覧ビューアの復元に失敗しました"));
    return false;
}

// The saved windows still to restore, and what waits for them. Main thread
// only, like start-up.
struct PendingRestore {
    std::vector<Variant> entries; // the saved entries not restored yet, in order
    int restored = 0;
    bool openHome = false;
    std::vector<std::function<void()>> then;
};

Pacer g_pacer;
std::shared_ptr<PendingRestore> g_pending;

void FinishRestore(const std::shared_ptr<PendingRestore>& pending) {
    if (pending != g_pending) return; // dropped meanwhile
    g_pending.reset();
    if (pending->restored == 0 && pending->openHome) OpenNewFolderViewer(ViewerMng_HomeFolder());
    for (const auto& then : pending->then) then();
}

// Restores the next saved window; with a pacer, hands the rest to it. An
// error of a controller ends the restoring and passes to the caller; paced,
// it is logged and the next window comes.
void RestoreNext(const std::shared_ptr<PendingRestore>& pending) {
    if (pending != g_pending) return;
    const bool tookOne = !pending->entries.empty();
    if (tookOne) {
        const Variant entry = pending->entries.front();
        pending->entries.erase(pending->entries.begin());
        try {
            if (RestoreViewer(entry)) ++pending->restored;
        } catch (const std::exception& e) {
            // Paced, the rest still comes (and what waits for it).
            if (!g_pacer) {
                if (g_pending == pending) g_pending.reset();
                throw;
            }
            ErrMng::LogError(QStringLiteral("ViewerMng(Folder)"), e);
        } catch (...) {
            if (g_pending == pending) g_pending.reset();
            throw;
        }
    }
    if (pending->entries.empty()) {
        // Paced, what waits comes in a turn of its own too, once the last
        // window is drawn.
        if (g_pacer && tookOne)
            g_pacer([pending] { FinishRestore(pending); });
        else
            FinishRestore(pending);
    } else if (g_pacer) {
        g_pacer([pending] { RestoreNext(pending); });
    }
}

void RestoreSavedViewers(bool openHomeWhenNoneRestored) {
    const DictionaryRef saved = AppPref::AppPref_GetDict(Key(AppPref::Keys::SavedViewers));
    auto pending = std::make_shared<PendingRestore>();
    pending->openHome = openHomeWhenNoneRestored;
    if (saved)
        for (int64_t i = 0; i < saved->Count(); ++i) pending->entries.push_back(saved->ValueAt(i));
    g_pending = pending;
    if (g_pacer && !pending->entries.empty()) {
        g_pacer([pending] { RestoreNext(pending); });
        return;
    }
    while (g_pending == pending) RestoreNext(pending);
}

DictionaryRef SavedViewersDictionary() {
    const DictionaryRef saved = Dictionary::Create();
    const int64_t count = ViewerMng_CountViewer();
    for (int64_t i = 0; i < count; ++i) {
        const ViewerRef viewer = ViewerMng_GetViewerAtIndex(i);
        const DictionaryRef state = viewer ? viewer->GetArchiveViewer(true) : nullptr;
        if (state) saved->SetValue(i, Variant::FromBytes(DictionaryServices::Dictionary_Description(state)));
    }
    // Windows of the last session not restored yet are kept, as they were.
    int64_t key = count;
    if (g_pending)
        for (const Variant& entry : g_pending->entries) saved->SetValue(key++, entry);
    return saved;
}

} // namespace

QString ViewerMng_PrefDirKey() { return QStringLiteral("FolderViewerMng:"); }

void InitFolderViewerMng(bool openHomeWhenNoneRestored) {
    ReadStoredSettings();
    ApplyDefaultViewerStates();
    RestoreSavedViewers(openHomeWhenNoneRestored);
}

void SetRestorePacer(Pacer pacer) { g_pacer = std::move(pacer); }

void WhenSavedViewersRestored(std::function<void()> then) {
    if (!then) return;
    if (g_pending) {
        g_pending->then.push_back(std::move(then));
        return;
    }
    then();
}

void detail::ResetStartup() {
    g_pacer = nullptr;
    g_pending.reset();
}

void SaveFolderViewerMng() {
    RegistryLock lock;
    try {
        AppPref::AppPref_SetDict(Key(AppPref::Keys::FolderViewerMng), detail::SettingsDictionary());
        if (ShouldSaveViewerStates()) {
            AppPref::AppPref_SetDict(Key(AppPref::Keys::SavedViewers), SavedViewersDictionary());
            LogMng::AddToLog(kSender, QStringLiteral("ビューア状態を保存しました"));
        }
        AppPref::AppPref_SetDict(Key(AppPref::Keys::DefaultViewerStates), DefaultViewerStates());
    } catch (const std::exception& e) {
        LogMng::AddToLog(kSender, ErrMng::MessageOf(e));
        ErrMng::Error(QStringLiteral("ViewerMng_ERROR@Terminate"));
    }
}

void TerminateFolderViewerMng() {
    RegistryLock lock;
    g_pending.reset();
    detail::ClearRegistry();
    detail::SetDefaultViewerStates(nullptr);
    detail::ReleaseToolBarStore();
}

void ViewerMng_SetDefaultViewerStates(const ViewerRef& viewer) {
    if (!viewer) return;
    viewer->Status()->ToDefault(true);
    detail::SetDefaultViewerStates(ViewerWindowStatus::GetDefaults(true));
}

} // namespace kavio::FolderViewerMng
