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

#include <optional>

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

void RestoreSavedViewers(bool openHomeWhenNoneRestored) {
    const DictionaryRef saved = AppPref::AppPref_GetDict(Key(AppPref::Keys::SavedViewers));
    int restored = 0;
    if (saved) {
        for (int64_t i = 0; i < saved->Count(); ++i)
            if (RestoreViewer(saved->ValueAt(i))) ++restored;
    }
    if (restored == 0 && openHomeWhenNoneRestored) OpenNewFolderViewer(ViewerMng_HomeFolder());
}

DictionaryRef SavedViewersDictionary() {
    const DictionaryRef saved = Dictionary::Create();
    const int64_t count = ViewerMng_CountViewer();
    for (int64_t i = 0; i < count; ++i) {
        const ViewerRef viewer = ViewerMng_GetViewerAtIndex(i);
        const DictionaryRef state = viewer ? viewer->GetArchiveViewer(true) : nullptr;
        if (state) saved->SetValue(i, Variant::FromBytes(DictionaryServices::Dictionary_Description(state)));
    }
    return saved;
}

} // namespace

QString ViewerMng_PrefDirKey() { return QStringLiteral("FolderViewerMng:"); }

void InitFolderViewerMng(bool openHomeWhenNoneRestored) {
    ReadStoredSettings();
    ApplyDefaultViewerStates();
    RestoreSavedViewers(openHomeWhenNoneRestored);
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
