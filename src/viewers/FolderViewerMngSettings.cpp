// FolderViewerMng: the settings of folder windows and their stored form,
// "Class:FolderViewerMng".
#include "viewers/FolderViewerMng.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/ErrMng.h"
#include "core/prefs/AppPref.h"
#include "viewers/FolderViewerMngState.h"

#include <atomic>

namespace kavio::FolderViewerMng {

namespace {

// Start-up compares the stored number with its own toolbar version, also 102: settings stored with
// 101 make it empty the toolbar folder, those with 102 do not.
constexpr int64_t kVersion = 102;
// Start-up reads stored settings only when this is an integer below 101. Raising it to 101 without
// changing IsReadable would make it ignore everything saved here.
constexpr int64_t kCompVer = 100;

// Each value is atomic by itself, so a single one can be read or set on any thread, but two read
// in a row need not belong together. The initial values are repeated in ResetSettings and must be
// changed in both places.
struct Settings {
    std::atomic<bool> shouldCreatePreviewResource{false};
    std::atomic<bool> shouldLoadPDF{false};
    std::atomic<bool> shouldLoadPreviewFromDataFork{false};
    std::atomic<bool> shouldSaveViewerStates{false};
    std::atomic<int64_t> openingAnimationType{0};
    std::atomic<bool> shouldUseSpringFolder{true};
    std::atomic<bool> shouldSkipViewNonImgThumb{false};
    std::atomic<bool> shouldUseSingleViewOnOpen{false};
    std::atomic<int64_t> previewLimitFileSizeByte{0};
    std::atomic<bool> shouldLoadPreviewFolder{true};
};

Settings& S() {
    static Settings settings;
    return settings;
}

DictionaryRef g_defaultViewerStates; // main thread

// One stored setting: its key and how it is read and written.
struct Entry {
    // The pointer is kept, not the text, so it must outlive the entry; the string literals in
    // Entries do.
    const char* key;
    std::function<Variant()> get;
    std::function<void(const Variant&)> set;
};

// Ties a key to one atomic. The closures hold a reference to it, so it must live as long as the
// entry, which the static in S() does.
template <class T>
Entry Flag(const char* key, std::atomic<T>& value) {
    return Entry{key, [&value] { return Variant(value.load()); },
                 [&value](const Variant& v) {
                     // Chosen at compile time from the type of the setting: the flags are read as
                     // booleans, the int64_t settings as integers.
                     if constexpr (std::is_same_v<T, bool>) value.store(v.BooleanValue());
                     else value.store(v.IntegerValue());
                 }};
}

// The stored settings in the order they are written.
const std::vector<Entry>& Entries() {
    Settings& s = S();
    // Both SettingsDictionary and ReadSettings walk this table, so a setting added here is saved
    // and read without further code. The keys are the stored format: after a rename, the value
    // saved under the old key is no longer found.
    static const std::vector<Entry> entries = {
        Flag("ShouldCreatePreviewResource", s.shouldCreatePreviewResource),
        Flag("ShouldLoadPDF", s.shouldLoadPDF),
        Flag("ShouldLoadPreviewFromDataFork", s.shouldLoadPreviewFromDataFork),
        Flag("ShouldSaveViewerStates", s.shouldSaveViewerStates),
        Flag("OpeningAnimationType", s.openingAnimationType),
        Flag("ShouldUseSpringFolder", s.shouldUseSpringFolder),
        Flag("ShouldSkipViewNonImgThumb", s.shouldSkipViewNonImgThumb),
        Flag("ShouldUseSingleViewOnOpen", s.shouldUseSingleViewOnOpen),
        Flag("PreviewLimitFileSizeByte", s.previewLimitFileSizeByte),
        Flag("ShouldLoadPreviewFolder", s.shouldLoadPreviewFolder),
    };
    return entries;
}

// The path is handled as bytes, as SettingsDictionary writes it, because a file name need not be
// valid text. An empty value leaves the home folder as it is. "/data/work" goes on to
// SetHomeFolder, which still ignores it unless it is an existing folder or a link to one;
// "data/work" is logged and dropped.
void ReadHomeFolder(const DictionaryRef& stored) {
    const Variant value = DictionaryServices::GetValue(stored, QStringLiteral("HomeFolder"), QString());
    const QByteArray path = value.ToBytes();
    if (path.isEmpty()) return;
    if (!path.startsWith('/')) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("HomeFolder is no absolute path: ") + value.StringValue());
        return;
    }
    SetHomeFolder(FolderItem::FromNativeBytes(path));
}

} // namespace

// The setters below change the value in memory only; it reaches the preferences when
// SaveFolderViewerMng stores SettingsDictionary.
bool ShouldCreatePreviewResource() { return S().shouldCreatePreviewResource.load(); }
void SetShouldCreatePreviewResource(bool on) { S().shouldCreatePreviewResource.store(on); }
bool ShouldLoadPDF() { return S().shouldLoadPDF.load(); }
void SetShouldLoadPDF(bool on) { S().shouldLoadPDF.store(on); }
bool ShouldLoadPreviewFromDataFork() { return S().shouldLoadPreviewFromDataFork.load(); }
void SetShouldLoadPreviewFromDataFork(bool on) { S().shouldLoadPreviewFromDataFork.store(on); }
bool ShouldSaveViewerStates() { return S().shouldSaveViewerStates.load(); }
void SetShouldSaveViewerStates(bool on) { S().shouldSaveViewerStates.store(on); }
int64_t OpeningAnimationType() { return S().openingAnimationType.load(); }
// Stored as given, with no range check; the same holds for SetPreviewLimitFileSizeByte.
void SetOpeningAnimationType(int64_t type) { S().openingAnimationType.store(type); }
bool ShouldUseSpringFolder() { return S().shouldUseSpringFolder.load(); }
void SetShouldUseSpringFolder(bool on) { S().shouldUseSpringFolder.store(on); }
bool ShouldSkipViewNonImgThumb() { return S().shouldSkipViewNonImgThumb.load(); }
void SetShouldSkipViewNonImgThumb(bool on) { S().shouldSkipViewNonImgThumb.store(on); }
bool ShouldUseSingleViewOnOpen() { return S().shouldUseSingleViewOnOpen.load(); }
void SetShouldUseSingleViewOnOpen(bool on) { S().shouldUseSingleViewOnOpen.store(on); }
int64_t PreviewLimitFileSizeByte() { return S().previewLimitFileSizeByte.load(); }
void SetPreviewLimitFileSizeByte(int64_t bytes) { S().previewLimitFileSizeByte.store(bytes); }
bool ShouldLoadPreviewFolder() { return S().shouldLoadPreviewFolder.load(); }
void SetShouldLoadPreviewFolder(bool on) { S().shouldLoadPreviewFolder.store(on); }

// Null until start-up has set it, and again after TerminateFolderViewerMng or a reset, so callers
// must allow for that.
DictionaryRef DefaultViewerStates() { return g_defaultViewerStates; }

void detail::SetDefaultViewerStates(const DictionaryRef& states) { g_defaultViewerStates = states; }

DictionaryRef detail::SettingsDictionary() {
    const DictionaryRef d = Dictionary::Create();
    // The tag IsReadable looks for; without it start-up ignores the whole dictionary.
    d->SetValue(QString::fromLatin1(AppPref::Keys::FolderViewerMng), true);
    d->SetValue(QStringLiteral("Version"), kVersion);
    d->SetValue(QStringLiteral("CompVer"), kCompVer);
    for (const Entry& e : Entries()) d->SetValue(QString::fromLatin1(e.key), e.get());
    // With no folder chosen this is the user's own home, so the key is written in that case too.
    const FolderItem home = ViewerMng_HomeFolder();
    if (!home.IsNull()) d->SetValue(QStringLiteral("HomeFolder"), Variant::FromBytes(home.PathBytes()));
    return d;
}

// Each setting has its own try, so one unreadable value is logged and the others are still read.
void detail::ReadSettings(const DictionaryRef& stored) {
    for (const Entry& e : Entries()) {
        try {
            // The present value is handed in as the fallback for a missing key. ReadStoredSettings
            // sets its start values before calling this, so a dictionary without ShouldLoadPDF
            // leaves that setting true, not the false it is constructed with.
            e.set(DictionaryServices::GetValue(stored, QString::fromLatin1(e.key), e.get()));
        } catch (const std::exception& ex) {
            ErrMng::LogError(QStringLiteral("ViewerMng"), QString::fromLatin1(e.key) + QStringLiteral(" not read: ") +
                                                              ErrMng::MessageOf(ex));
        }
    }
    try {
        ReadHomeFolder(stored);
    } catch (const std::exception& ex) {
        ErrMng::LogError(QStringLiteral("ViewerMng"), QStringLiteral("HomeFolder not read: ") + ErrMng::MessageOf(ex));
    }
}

// Goes back to the values of a fresh Settings, not to those start-up begins with: ShouldLoadPDF is
// false here and true there. The chosen home folder is not touched; ResetForTesting clears it
// separately.
void detail::ResetSettings() {
    SetShouldCreatePreviewResource(false);
    SetShouldLoadPDF(false);
    SetShouldLoadPreviewFromDataFork(false);
    SetShouldSaveViewerStates(false);
    SetOpeningAnimationType(0);
    SetShouldUseSpringFolder(true);
    SetShouldSkipViewNonImgThumb(false);
    SetShouldUseSingleViewOnOpen(false);
    SetPreviewLimitFileSizeByte(0);
    SetShouldLoadPreviewFolder(true);
    g_defaultViewerStates.reset();
}

} // namespace kavio::FolderViewerMng
