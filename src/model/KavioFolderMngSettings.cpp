// The settings half of KavioFolderMng (the factory is in KavioFolderMngFactory.cpp).
#include "core/prefs/AppPref.h"
#include "model/KavioFolderMng.h"
#include "platform/desktop/MountWatch.h"

namespace kavio::KavioFolderMng {

namespace {

// These values hold only until InitKavioFolderMng runs, which sets both switches to true. The
// variables have no lock, so they rely on the main-thread rule.
int64_t gPreviewSize = 128;
bool gCreatePICT = false;
bool gCreateFork = false;
QString gLoaderType;

// One string serves twice: as the dictionary's key in the preferences and as the marker key inside
// it.
const QString kClassKey = QString::fromLatin1(AppPref::Keys::KavioFolder);
constexpr int64_t kSettingsVersion = 100;

} // namespace

int64_t PICTResourcePreviewSize() { return gPreviewSize; }
void SetPICTResourcePreviewSize(int64_t size) { gPreviewSize = size; }
bool ShouldCreatePICTResouce() { return gCreatePICT; }
void SetShouldCreatePICTResouce(bool on) { gCreatePICT = on; }
bool ShouldCreateResourceForkAutomaticaly() { return gCreateFork; }
void SetShouldCreateResourceForkAutomaticaly(bool on) { gCreateFork = on; }
QString LoaderType() { return gLoaderType; }
void SetLoaderType(const QString& type) { gLoaderType = type; }

int PreviewWorkerCount() {
    const int64_t n = LoadPreviewWithGCDMaxThread();
    // The range is tested on the 64-bit value, so the narrowing cast cannot change it: 16 gives
    // 16, while 0 and 17 both give 4.
    return n >= 1 && n <= 16 ? static_cast<int>(n) : 4;
}

void InitKavioFolderMng() {
    // The volumes' trashes are learnt from now on, off the main thread: the
    // first menu pass finds them known.
    desktop::MountWatch::Shared();
    // Set before the checks below, so that an early return leaves these three at their defaults.
    gPreviewSize = 128;
    gCreatePICT = true;
    gCreateFork = true;
    const DictionaryRef dict = AppPref::AppPref_GetDict(kClassKey);
    // Only the marker's presence counts here, not its value.
    if (!dict || !dict->HasKey(kClassKey) || !dict->HasKey(QStringLiteral("Info:LeastVer"))) return;
    // A stored 100 is read; 101 leaves the dictionary unused.
    if (dict->Value(QStringLiteral("Info:LeastVer")).IntegerValue() > kSettingsVersion) return;
    // A missing key falls back to the default set above.
    gPreviewSize = dict->Lookup(QStringLiteral("PICTResourcePreviewSize"), Variant(gPreviewSize)).IntegerValue();
    gCreatePICT = dict->Lookup(QStringLiteral("ShouldCreatePICTResouce"), gCreatePICT).BooleanValue();
    gCreateFork =
        dict->Lookup(QStringLiteral("ShouldCreateResourceForkAutomaticaly"), gCreateFork).BooleanValue();
    gLoaderType = dict->Lookup(QStringLiteral("LoaderType"), QString()).StringValue();
    // A dictionary without the minimum size gives 32768 bytes (32 KiB): the
    // stored unit is bytes, and 32 bytes would send every file to the pool.
    ReadPreviewSettings(dict);
}

void SaveKavioFolderMng() {
    const DictionaryRef dict = Dictionary::Create();
    dict->SetValue(kClassKey, true);
    // This is the entry the reader checks; raising it makes builds with a lower kSettingsVersion
    // ignore the whole dictionary.
    dict->SetValue(QStringLiteral("Info:LeastVer"), Variant(kSettingsVersion));
    dict->SetValue(QStringLiteral("Info:Version"), Variant(kSettingsVersion));
    dict->SetValue(QStringLiteral("PICTResourcePreviewSize"), Variant(gPreviewSize));
    dict->SetValue(QStringLiteral("ShouldCreatePICTResouce"), gCreatePICT);
    dict->SetValue(QStringLiteral("ShouldCreateResourceForkAutomaticaly"), gCreateFork);
    dict->SetValue(QStringLiteral("LoaderType"), gLoaderType);
    WritePreviewSettings(dict);
    AppPref::AppPref_SetDict(kClassKey, dict);
}

// The setting is read at each call, so a later SetLoaderType affects only loaders made after it.
KavioFolderLoaderRef NewLoaderForMainView() {
    KavioFolderLoaderRef loader = KavioFolderLoader::CreateDefault();
    // Compares the whole word without regard to case: "IMG" matches "img", but "imgAndFolder" does
    // not, so the order of the tests is free.
    const auto is = [](const char* word) { return gLoaderType.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("recursive")) {
        loader->IsRecursive = true;
        loader->IsRidFolder = true;
        loader->IsRidNoImgFile = true;
    } else if (is("img")) {
        loader->IsRidFolder = true;
        loader->IsRidNoImgFile = true;
    } else if (is("file")) {
        loader->IsRidFolder = true;
    } else if (is("imgAndFolder")) {
        loader->IsRidNoImgFile = true;
    } else if (is("invisible")) {
        // The one branch that clears flags; an unknown type keeps what CreateDefault set.
        loader->IsRidDotFile = false;
        loader->IsRidInvisible = false;
    }
    return loader;
}

} // namespace kavio::KavioFolderMng
