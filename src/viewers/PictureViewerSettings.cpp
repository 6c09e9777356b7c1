/*
 * Keeps the picture viewer's settings in memory and moves them to and from a versioned dictionary
 * in the preferences. Start-up calls InitPictureViewerSettings, which sets the defaults and then
 * lays the stored values over them. The public getters and setters work on one shared set of
 * atomics, and SavePictureViewerSettings writes that set back. One table ties each stored key to
 * its getter and setter, so reading, saving and resetting go through the same list.
 */
#include "viewers/PictureViewerSettings.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/AppPref.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace kavio::PictureViewerSettings {

namespace {

const QString kPictureViewerSettingsSender = QStringLiteral("PictureViewerSettings");
// The format written by a save. It must rise when a setting is added to the table, and that
// setting's `since` must be the new number.
constexpr int64_t kPictureViewerSettingsVersion = 102;
constexpr int64_t kCompVersion = 100;
// A stored CompVersion of 103 or more marks a format this code does not read; the settings then
// stay at their defaults.
constexpr int64_t kReadableBelow = 103;
constexpr int64_t kMaxUndoDepth = 100;

// Each value can be read and set on its own from several threads, but there is no lock over the
// group: a reader may see a new width beside an old height. Before start-up has run, everything is
// false or 0.
struct Values {
    std::atomic<bool> shouldEnableEdit{false};
    std::atomic<bool> shouldEnableOverWriteExifPhoto{false};
    std::atomic<bool> shouldHidePanelWhenTabCountIs1{false};
    std::atomic<bool> shouldModifyExif{false};
    std::atomic<bool> shouldUseMultiThread{false};
    std::atomic<bool> shouldUseTab{false};
    std::atomic<int64_t> tabSize{0};
    std::atomic<int64_t> maxTabCountPerWindow{0};
    std::atomic<int64_t> maxUndoCount{0};
    std::atomic<int64_t> defaultWindowWidth{0};
    std::atomic<int64_t> defaultWindowHeight{0};
    std::atomic<bool> shouldUseToolbar{false};
    std::atomic<bool> shouldUseDefaultOpenAsPicture{false};
    std::atomic<bool> shouldShowGuide{false};
};

Values& V() {
    static Values values;
    return values;
}

// The dictionary found at start-up, null when none was stored. A save writes into it, so keys the
// table does not know are kept.
DictionaryRef g_prefDict; // main thread

// Serves twice: as the name the dictionary is stored under, and as a key inside it that marks it
// as really saved.
QString PrefKey() { return QString::fromLatin1(AppPref::Keys::PVTPref); }

// One stored setting: its key, the format version that brought it, and how
// it is read from and written to the dictionary.
struct Setting {
    // The pointer is kept and the text is not copied, so it must outlive the table; string
    // literals do.
    const char* key;
    int64_t since;
    std::function<Variant()> get;
    std::function<void(const Variant&)> set;
};

// Works through the public getter and setter, so a value from the dictionary passes the same
// checks as one set by the program.
Setting PictureViewerSettingsFlag(const char* key, int64_t since, bool (*get)(), void (*set)(bool)) {
    return Setting{key, since, [get] { return Variant(get()); }, [set](const Variant& v) { set(v.BooleanValue()); }};
}

Setting Number(const char* key, int64_t since, int64_t (*get)(), void (*set)(int64_t)) {
    return Setting{key, since, [get] { return Variant(get()); }, [set](const Variant& v) { set(v.IntegerValue()); }};
}

// The settings in stored order.
const std::vector<Setting>& PictureViewerSettingsSettings() {
    // The order must go by rising `since`, because ReadStored stops at the first entry newer than
    // the stored version. A new setting belongs at the end; placed earlier, it would hide the
    // older ones after it from an old dictionary.
    static const std::vector<Setting> settings = {
        PictureViewerSettingsFlag("ShouldEnableEdit", 100, ShouldEnableEdit, SetShouldEnableEdit),
        PictureViewerSettingsFlag("ShouldEnableOverWriteExifPhoto", 100, ShouldEnableOverWriteExifPhoto, SetShouldEnableOverWriteExifPhoto),
        PictureViewerSettingsFlag("ShouldHidePanelWhenTabCountIs1", 100, ShouldHidePanelWhenTabCountIs1, SetShouldHidePanelWhenTabCountIs1),
        PictureViewerSettingsFlag("ShouldModifyExif", 100, ShouldModifyExif, SetShouldModifyExif),
        PictureViewerSettingsFlag("ShouldUseMultiThread", 100, ShouldUseMultiThread, SetShouldUseMultiThread),
        PictureViewerSettingsFlag("ShouldUseTab", 100, ShouldUseTab, SetShouldUseTab),
        Number("TabSize", 100, TabSize, SetTabSize),
        Number("MaxTabCountPerWindow", 100, MaxTabCountPerWindow, SetMaxTabCountPerWindow),
        Number("MaxUndoCount", 100, MaxUndoCount, SetMaxUndoCount),
        Number("DefaultWindowWidth", 101, DefaultWindowWidth, SetDefaultWindowWidth),
        Number("DefaultWindowHeight", 101, DefaultWindowHeight, SetDefaultWindowHeight),
        PictureViewerSettingsFlag("ShouldUseToolbar", 102, ShouldUseToolbar, SetShouldUseToolbar),
        PictureViewerSettingsFlag("ShouldUseDefaultOpenAsPicture", 102, ShouldUseDefaultOpenAsPicture, SetShouldUseDefaultOpenAsPicture),
        PictureViewerSettingsFlag("ShouldShowGuide", 102, ShouldShowGuide, SetShouldShowGuide),
    };
    return settings;
}

// The defaults start-up sets before it reads (the guide keeps its value).
void SetInitDefaults() {
    SetShouldEnableEdit(true);
    SetShouldEnableOverWriteExifPhoto(false);
    SetShouldHidePanelWhenTabCountIs1(false);
    SetShouldModifyExif(false);
    SetShouldUseMultiThread(false);
    SetShouldUseTab(true);
    SetTabSize(0);
    SetMaxTabCountPerWindow(20);
    SetMaxUndoCount(3);
    SetDefaultWindowWidth(720);
    SetDefaultWindowHeight(580);
    SetShouldUseToolbar(false);
    SetShouldUseDefaultOpenAsPicture(false);
}

// Reads the keys the stored version promises, in order; raises at the first
// one missing or not convertible.
void ReadStored(const DictionaryRef& stored, int64_t version) {
    for (const Setting& s : PictureViewerSettingsSettings()) {
        // A version 100 dictionary is read up to MaxUndoCount and stops at DefaultWindowWidth
        // (101), so the window keeps its default 720 by 580. Version 101 adds the two sizes and
        // stops at ShouldUseToolbar (102).
        if (version < s.since) break;
        s.set(stored->Value(QString::fromLatin1(s.key)));
    }
}

} // namespace

void InitPictureViewerSettings() {
    try {
        const DictionaryRef stored = AppPref::AppPref_GetDict(PrefKey());
        bool readable = false;
        int64_t version = 0;
        // Without the marker key the dictionary is not remembered, and the next save starts a
        // fresh one.
        if (stored && stored->HasKey(PrefKey())) {
            g_prefDict = stored;
            const QString versionKey = QStringLiteral("Version");
            const QString compKey = QStringLiteral("CompVersion");
            // A missing version counts as 0 and fails the test for 100 below, so nothing is read
            // from such a dictionary.
            version = stored->HasKey(versionKey) ? stored->Value(versionKey).IntegerValue() : 0;
            readable = stored->HasKey(compKey) && stored->Value(compKey).IntegerValue() < kReadableBelow;
        }
        // Must come before ReadStored, which sets only what the stored version has. If reading
        // raises halfway, the settings before the bad key have their stored values and the rest
        // keep these defaults.
        SetInitDefaults();
        if (readable && version >= 100) ReadStored(stored, version);
        LogMng::AddToLog(kPictureViewerSettingsSender, QStringLiteral("PVTの初期設定読み込みが完了しました"));
    } catch (const std::exception& e) {
        ErrMng::LogError(kPictureViewerSettingsSender, QStringLiteral("PVTの初期設定読み込みに失敗しました"));
        LogMng::AddToLog(kPictureViewerSettingsSender, ErrMng::MessageOf(e));
    }
}

// Updates the dictionary read at start-up when it has a version, else builds a new one with the
// marker and both version numbers that the next start-up looks for.
void SavePictureViewerSettings() {
    const QString versionKey = QStringLiteral("Version");
    DictionaryRef d;
    if (g_prefDict && g_prefDict->HasKey(versionKey)) {
        d = g_prefDict;
        // Never lowers the version: 100 becomes 102, while 105 stays 105. CompVersion is left as
        // it was stored.
        d->SetValue(versionKey, std::max(double(kPictureViewerSettingsVersion), d->Value(versionKey).DoubleValue()));
    } else {
        d = Dictionary::Create();
        d->SetValue(PrefKey(), true);
        d->SetValue(versionKey, kPictureViewerSettingsVersion);
        d->SetValue(QStringLiteral("CompVersion"), kCompVersion);
    }
    // Writes the whole table, changed or not, so the dictionary holds each key its raised version
    // promises.
    for (const Setting& s : PictureViewerSettingsSettings()) d->SetValue(QString::fromLatin1(s.key), s.get());
    AppPref::AppPref_SetDict(PrefKey(), d);
}

bool ShouldEnableEdit() { return V().shouldEnableEdit.load(); }
void SetShouldEnableEdit(bool on) { V().shouldEnableEdit.store(on); }
bool ShouldEnableOverWriteExifPhoto() { return V().shouldEnableOverWriteExifPhoto.load(); }
void SetShouldEnableOverWriteExifPhoto(bool on) { V().shouldEnableOverWriteExifPhoto.store(on); }
bool ShouldHidePanelWhenTabCountIs1() { return V().shouldHidePanelWhenTabCountIs1.load(); }
void SetShouldHidePanelWhenTabCountIs1(bool on) { V().shouldHidePanelWhenTabCountIs1.store(on); }
bool ShouldModifyExif() { return V().shouldModifyExif.load(); }
void SetShouldModifyExif(bool on) { V().shouldModifyExif.store(on); }
bool ShouldUseMultiThread() { return V().shouldUseMultiThread.load(); }
void SetShouldUseMultiThread(bool on) { V().shouldUseMultiThread.store(on); }
bool ShouldUseTab() { return V().shouldUseTab.load(); }
void SetShouldUseTab(bool on) { V().shouldUseTab.store(on); }
int64_t TabSize() { return V().tabSize.load(); }
void SetTabSize(int64_t size) { V().tabSize.store(size); }
int64_t MaxTabCountPerWindow() { return V().maxTabCountPerWindow.load(); }
void SetMaxTabCountPerWindow(int64_t count) { V().maxTabCountPerWindow.store(count); }
int64_t MaxUndoCount() { return V().maxUndoCount.load(); }
// Kept within 0 to 100 whatever the source: a stored 250 becomes 100 and -5 becomes 0. The other
// numbers are stored as given.
void SetMaxUndoCount(int64_t count) { V().maxUndoCount.store(std::clamp<int64_t>(count, 0, kMaxUndoDepth)); }
int64_t DefaultWindowWidth() { return V().defaultWindowWidth.load(); }
void SetDefaultWindowWidth(int64_t width) { V().defaultWindowWidth.store(width); }
int64_t DefaultWindowHeight() { return V().defaultWindowHeight.load(); }
void SetDefaultWindowHeight(int64_t height) { V().defaultWindowHeight.store(height); }
bool ShouldUseToolbar() { return V().shouldUseToolbar.load(); }
void SetShouldUseToolbar(bool on) { V().shouldUseToolbar.store(on); }
bool ShouldUseDefaultOpenAsPicture() { return V().shouldUseDefaultOpenAsPicture.load(); }
void SetShouldUseDefaultOpenAsPicture(bool on) { V().shouldUseDefaultOpenAsPicture.store(on); }
bool ShouldShowGuide() { return V().shouldShowGuide.load(); }
void SetShouldShowGuide(bool on) { V().shouldShowGuide.store(on); }

DictionaryRef PrefDict() { return g_prefDict; }

// Goes back to the state before start-up, not to the defaults: 0 reads as false for the flags, the
// guide included, and the tab limit becomes 0 instead of 20. Dropping the dictionary makes the
// next save build a new one.
void ResetForTesting() {
    for (const Setting& s : PictureViewerSettingsSettings()) s.set(Variant(int64_t(0)));
    g_prefDict.reset();
}

} // namespace kavio::PictureViewerSettings
