/*
 * Finds the installed themes, applies one of them and keeps the Theme menu and the light/dark pair
 * in step with it. LoadThemeFolder fills a list of style files, and an index into that list
 * identifies a theme everywhere else, including in the menu tags. Both a menu choice and a desktop
 * appearance change go through SetTheme, which loads the document into KavioStyleMng and stores
 * the name; the redraw is left to those callers. InitKavioThemeMng has to scan first, because
 * restoring the saved theme and building the menu both read the list.
 */
#include "style/KavioThemeMng.h"

#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "runtime/DataPaths.h"
#include "style/KavioStyleMng.h"

#include <algorithm>

namespace kavio {

namespace {

const QString kPrefKey = QStringLiteral("KavioThemeMng:ThemeName");
const QString kDefaultName = QStringLiteral("default");
const QString kDarkName = QStringLiteral("DarkMode");

struct KavioThemeMngState {
    QList<FolderItem> themeFiles;
    int64_t crThemeFileIndex = 0;
    MIThemeRef menu;
    QStringList folders; // empty: the defaults
    std::shared_ptr<DarkModeMonitor> monitor;
    std::function<void()> refresh;
};

KavioThemeMngState& KavioThemeMngTheState() {
    static KavioThemeMngState state;
    return state;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The style file of the folder when the folder is a theme, else nil.
FolderItem ThemeStyleFile(const FolderItem& item) {
    // The theme folder itself must not be an alias, but its style file may be one. The file is
    // returned unresolved, so its parent is still the theme folder that gives the theme its name.
    if (item.IsNull() || item.IsAlias() || !item.IsFolder()) return FolderItem();
    const FolderItem style = item.Child(QStringLiteral("style.ppref"));
    if (style.IsNull() || !style.ResolveAlias().Exists()) return FolderItem();
    const PlanePrefs doc(style);
    if (!SameName(doc.Name(), QStringLiteral("Class:KavioStyle"))) return FolderItem();
    if (doc.CompVersion() > 100) return FolderItem();
    return style;
}

void RefreshAll() {
    if (const auto& refresh = KavioThemeMngTheState().refresh) refresh();
}

} // namespace

MenuEntryRef MenuEntry::Item(int64_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[size_t(index)];
}

void MenuEntry::Append(MenuEntryRef entry) {
    // Null entries are dropped here, the one place that adds children, so a null from Item means
    // an index out of range.
    if (entry) children_.push_back(std::move(entry));
}

void MITheme::Update() {
    RemoveAll();
    auto defaultEntry = std::make_shared<MITheme>(MC::Default());
    // Without a "default" theme the tag is -1: the entry then stays unchecked, and choosing it
    // ends in the not-found message. With the list DarkMode, Slate, default the menu reads Default
    // (tag 2), separator, DarkMode (tag 0), Slate (tag 1).
    defaultEntry->Tag = Variant(KavioThemeMng::GetThemeIndexForName(kDefaultName));
    Append(defaultEntry);
    Append(std::make_shared<MenuEntry>(QStringLiteral("-")));
    for (int64_t i = 0; i < KavioThemeMng::GetThemeCount(); ++i) {
        const QString name = KavioThemeMng::GetThemeNameAtIndex(i);
        // Skips every theme of that name, so a second "default" in another folder gets no entry of
        // its own.
        if (SameName(name, kDefaultName)) continue;
        auto entry = std::make_shared<MITheme>(name);
        entry->Tag = Variant(i);
        Append(entry);
    }
}

void MITheme::Event_EnableMenu() {
    if (Tag.IsNil()) return;
    // Worked out afresh on each call, because an appearance change can switch the theme without
    // rebuilding the menu.
    Checked = Tag.IntegerValue() == KavioThemeMng::GetCrThemeIndex();
}

bool MITheme::Event_Action() {
    // An entry without a tag, such as the submenu itself, applies no theme but still counts as a
    // success and redraws.
    const int code = Tag.IsNil() ? int(KavioThemeMng::kApplied) : KavioThemeMng::SetTheme(Tag.IntegerValue());
    QString explanation;
    if (code == KavioThemeMng::kNotFound) explanation = MC::FillMsg(MC::Msg_Theme_NotFound(), QStringList{Text});
    if (code == KavioThemeMng::kLoadFailed) explanation = MC::FillMsg(MC::Msg_Theme_Invalid(), QStringList{Text});
    if (!explanation.isEmpty()) {
        ModMessage::Msg_ShowMessage(MC::Msg_Theme_FailToApply(), explanation, MC::OK(), QString(), 1);
    }
    if (code == KavioThemeMng::kApplied) RefreshAll();
    return false;
}

namespace KavioThemeMng {

QStringList ThemeFolders() {
    const KavioThemeMngState& s = KavioThemeMngTheState();
    if (!s.folders.isEmpty()) return s.folders;
    QStringList folders;
    const QString shipped = DataPaths::SharedDataPath(QStringLiteral("themes"));
    if (!shipped.isEmpty()) folders << shipped;
    const QString library = SpFolders::Theme();
    if (!library.isEmpty()) folders << library;
    return folders;
}

void SetThemeFolders(const QStringList& folders) { KavioThemeMngTheState().folders = folders; }

// Appends without clearing, so indexes already handed out, such as menu tags, keep pointing at the
// same themes. Calling it again lists the same themes a second time.
void LoadThemeFolder() {
    KavioThemeMngState& s = KavioThemeMngTheState();
    for (const QString& path : ThemeFolders()) {
        const FolderItem folder(path);
        if (folder.IsNull() || !folder.ResolveAlias().IsFolder()) continue;
        QList<FolderItem> items = folder.ResolveAlias().Children();
        // Comparing bytes gives an order that does not depend on the locale; "Slate" comes before
        // "default" because capitals have lower byte values.
        std::sort(items.begin(), items.end(),
                  [](const FolderItem& a, const FolderItem& b) { return a.NameBytes() < b.NameBytes(); });
        for (const FolderItem& item : items) {
            const FolderItem style = ThemeStyleFile(item);
            if (!style.IsNull()) s.themeFiles.append(style);
        }
    }
}

int64_t GetThemeCount() { return KavioThemeMngTheState().themeFiles.size(); }

FolderItem GetThemeFileAtIndex(int64_t index) {
    const KavioThemeMngState& s = KavioThemeMngTheState();
    if (index < 0 || index >= s.themeFiles.size()) return FolderItem();
    return s.themeFiles.at(index);
}

QString GetThemeNameAtIndex(int64_t index) {
    const FolderItem file = GetThemeFileAtIndex(index);
    return file.IsNull() ? QString() : file.Parent().DisplayName();
}

// Where two folders hold a theme of the same name the earlier folder wins, by default the shipped
// one.
int64_t GetThemeIndexForName(const QString& name) {
    for (int64_t i = 0; i < GetThemeCount(); ++i) {
        if (SameName(GetThemeNameAtIndex(i), name)) return i;
    }
    return -1;
}

int64_t GetCrThemeIndex() { return KavioThemeMngTheState().crThemeFileIndex; }

int SetTheme(int64_t index) {
    if (index < 0 || index >= GetThemeCount()) return kNotFound;
    const FolderItem file = GetThemeFileAtIndex(index);
    if (file.IsNull() || !file.ResolveAlias().Exists()) return kNotFound;
    // The index and the preference are changed after the load has succeeded, so a failure keeps
    // the previous theme in all three places.
    if (!KavioStyleMng::LoadStyle(file)) return kLoadFailed;
    KavioThemeMngTheState().crThemeFileIndex = index;
    // The name is stored, not the index, since indexes shift when themes are added or removed
    // between runs.
    AppPref::AppPref_SetPref(kPrefKey, GetThemeNameAtIndex(index));
    return kApplied;
}

void InitKavioThemeMng() {
    KavioThemeMngState& s = KavioThemeMngTheState();
    LoadThemeFolder();
    const QString saved = AppPref::AppPref_GetPref(kPrefKey);
    const int64_t savedIndex = saved.isEmpty() ? -1 : GetThemeIndexForName(saved);
    if (savedIndex >= 0) {
        SetTheme(savedIndex);
    } else if (const int64_t defaultIndex = GetThemeIndexForName(kDefaultName); defaultIndex != -1) {
        SetTheme(defaultIndex);
    }
    // A monitor set beforehand is kept; the change handler is attached to it in this function
    // alone, so SetDarkModeMonitor belongs before this call.
    if (!s.monitor) s.monitor = std::make_shared<DarkModeMonitor>(DBusColorSchemePortal());
    s.monitor->SetChangeHandler([] { OnOSAppearanceChanged(); });
    // The handler reports later changes, so the present appearance is checked once by hand: a
    // saved "default" on a dark desktop becomes "DarkMode" already at start-up.
    OnOSAppearanceChanged();
    ThemeMenu()->Update();
}

void OnOSAppearanceChanged() {
    KavioThemeMngState& s = KavioThemeMngTheState();
    const QString current = GetThemeNameAtIndex(GetCrThemeIndex());
    const bool isDefault = SameName(current, kDefaultName), isDark = SameName(current, kDarkName);
    if (!isDefault && !isDark) return;
    const bool dark = s.monitor ? s.monitor->IsDarkMode() : DarkModeMonitor::PaletteIsDark();
    // True for the two mismatches: "default" on a dark desktop (true == true) and "DarkMode" on a
    // light one (false == false). If the counterpart is not installed the index is -1, SetTheme
    // refuses it and the current theme stays.
    if (isDefault == dark) {
        const int64_t index = GetThemeIndexForName(dark ? kDarkName : kDefaultName);
        if (SetTheme(index) == kApplied) {
            LogMng::AddToLog(QStringLiteral("KavioThemeMng"),
                             QStringLiteral("appearance changed: theme ") + GetThemeNameAtIndex(index));
            RefreshAll();
        }
    }
}

MIThemeRef ThemeMenu() {
    KavioThemeMngState& s = KavioThemeMngTheState();
    if (!s.menu) s.menu = std::make_shared<MITheme>(MC::Theme(), QStringLiteral("ViewTheme"));
    return s.menu;
}

void SetDarkModeMonitor(std::shared_ptr<DarkModeMonitor> monitor) { KavioThemeMngTheState().monitor = std::move(monitor); }

void SetRefreshAll(std::function<void()> refresh) { KavioThemeMngTheState().refresh = std::move(refresh); }

void ResetForTesting() {
    KavioThemeMngState& s = KavioThemeMngTheState();
    // The monitor is shared and may outlive this state, so it is detached first; otherwise its
    // next change would still call into the manager.
    if (s.monitor) s.monitor->SetChangeHandler({});
    s = KavioThemeMngState();
}

} // namespace KavioThemeMng

} // namespace kavio
