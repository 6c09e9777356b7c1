/*
 * Turns files into ordered application lists, and those lists into menu items, a chooser or a
 * start. AppsOf does the look-up for one file and the selection code builds on it: the submenu
 * intersects the lists of one file per extension, while the chooser keeps a list per file and
 * filters by the user's pick. Both ways split into a step that asks the registry and may wait on a
 * disk, and a step that touches widgets and works from what the first one gathered. Starts run on
 * detached workers.
 */
#include "fileops/openwith/OpenApp.h"

#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "fileops/openwith/AppRegistry.h"
#include "fileops/openwith/OpenAppMenuItem.h"
#include "fileops/openwith/WinOpenerSelecter.h"
#include "messages/MC.h"
#include "platform/corefoundation/LaunchServices.h"
#include "platform/files/BasicFileInfo.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QMimeDatabase>
#include <QtCore/QSet>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <numeric>
#include <vector>

namespace kavio::OpenApp {

using CocoaLibMod::NSURL;

NSURL ItemURL(const FolderItem& file) {
    return NSURL::FileURLWithPathBytes(file.PathBytes());
}

namespace {

// The file's applications; `hasDefault` tells whether the first one is the
// default application rather than merely the first by name.
AppList AppsOf(const FolderItem& file, bool* hasDefault) {
    *hasDefault = false;
    if (file.IsNull() || !file.Exists())
        return {};
    AppRegistry& registry = CurrentAppRegistry();
    const NSURL url = ItemURL(file);
    const std::optional<NSURL> preferred = registry.DefaultApplication(url, kRoles);
    const std::optional<AppList> all = registry.Applications(url, kRoles);
    // Without a full list the answer is empty even when a default was found, and hasDefault stays
    // false. A true flag therefore guarantees that the result has a first entry.
    if (!all)
        return {};
    AppList others;
    // Takes the default out of the rest by URL text, so that it does not appear twice once it is
    // put in front below.
    for (const NSURL& app : *all)
        if (!preferred || app.absoluteString() != preferred->absoluteString())
            others.append(app);
    // Desktop file names are reverse-domain ids: sort by the names users see.
    std::vector<QString> names;
    names.reserve(size_t(others.size()));
    for (const NSURL& app : others) {
        const auto info = registry.Info(app);
        // An application whose info cannot be read sorts by its URL text; names must stay index
        // for index beside others.
        names.push_back(info ? info->name : app.absoluteString());
    }
    // Sorts indices instead of applications, so each name is fetched once and not per comparison.
    // The names Zed, atom, Gimp give the order 1, 2, 0. Equal names keep the registry's order
    // because the sort is stable.
    std::vector<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return collator.compare(names[size_t(a)], names[size_t(b)]) < 0; });
    AppList result;
    result.reserve(others.size() + 1);
    // The default leads even when the registry's full list did not contain it.
    if (preferred)
        result.append(*preferred);
    for (qsizetype i : order)
        result.append(others[i]);
    *hasDefault = preferred.has_value();
    return result;
}

} // namespace

AppList AppsForFolderItem(const FolderItem& file) {
    bool hasDefault = false;
    return AppsOf(file, &hasDefault);
}

bool IsOpenable(const FolderItem& file, const NSURL& application) {
    if (file.IsNull() || application.IsEmpty())
        return false;
    // Each call repeats the whole look-up and sort, which adds up in a loop over many files.
    return AppsForFolderItem(file).contains(application);
}

// Entries with an empty URL match nothing and drop out, while repeated entries of first are each
// kept. As first's order survives, a default at its front stays in front whenever second has it
// too.
AppList FolderItemArrayAnd(const AppList& first, const AppList& second) {
    if (first.isEmpty() || second.isEmpty())
        return {};
    QSet<QString> keys;
    for (const NSURL& app : second)
        if (!app.IsEmpty())
            keys.insert(app.absoluteString());
    AppList result;
    for (const NSURL& app : first)
        if (!app.IsEmpty() && keys.contains(app.absoluteString()))
            result.append(app);
    return result;
}

namespace {

// One representative file per name extension, in the order extensions first
// appear. The extension is read in place from the path (the text after the
// name's last period, none when that period leads the name); a run of
// files of one extension, the usual selection, costs one comparison each.
QList<FolderItem> ExtensionRepresentatives(const QList<FolderItem>& files) {
    QSet<QByteArray> seen;
    QList<FolderItem> representatives;
    QByteArray last;
    // Needed for the first file: last starts out empty, so without this flag a leading file with
    // no extension would look like part of a run and get no representative.
    bool inRun = false;
    for (const FolderItem& file : files) {
        if (file.IsNull())
            throw NilObjectException("SetAppOpenMenuItem: nil file in the selection");
        const QByteArray& path = file.PathBytes();
        // The name's last period and the slash before the name, from the end.
        qsizetype slash = path.size() - 1, dot = -1;
        for (; slash >= 0 && path[slash] != '/'; --slash)
            if (dot < 0 && path[slash] == '.') dot = slash;
        // For /a/b.tar.gz the scan ends with slash 2 and dot 8, which gives gz. For /a/.rc the dot
        // is at 3, not beyond slash + 1, so the extension is empty. Bytes are compared as they
        // are, so JPG and jpg form two groups.
        const QByteArrayView ext = dot > slash + 1 ? QByteArrayView(path).sliced(dot + 1) : QByteArrayView();
        if (inRun && ext == QByteArrayView(last))
            continue;
        last = ext.toByteArray();
        inRun = true;
        // Catches an extension that returns after a break: a.txt, b.png, c.txt give two
        // representatives, not three.
        if (!seen.contains(last)) {
            seen.insert(last);
            representatives.append(file);
        }
    }
    return representatives;
}

// The type of a file as users know it ("Plain text document"): GIO's content
// type of the file, its comment from the MIME database.
QString TypeNameOf(const FolderItem& file) {
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(OSLib::LaunchServices::ContentTypeForURL(ItemURL(file)));
    // When the MIME database does not know the content type, the name's extension alone decides,
    // without reading the file's contents.
    return type.isValid() ? type.comment() : db.mimeTypeForFile(file.Name(), QMimeDatabase::MatchExtension).comment();
}

} // namespace

OpenWithChoice ChooseOpenWithApps(const QList<FolderItem>& files) {
    OpenWithChoice choice;
    const QList<FolderItem> groups = ExtensionRepresentatives(files);
    AppList common;
    NSURL reference;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i == 0) {
            bool hasDefault = false;
            common = AppsOf(groups[0], &hasDefault);
            // Taken before any intersection, while the default is still sure to be in front.
            if (hasDefault)
                reference = common.first(); // only a real default is marked
        } else {
            common = FolderItemArrayAnd(common, AppsForFolderItem(groups[i]));
        }
        // Once nothing is shared, no later group can add an application, so the remaining look-ups
        // are skipped and the choice goes back empty and unmarked.
        if (common.isEmpty())
            return choice;
    }
    // With A, B, C and default A from the first group and C, B from the second, B, C remain and B
    // is not marked. Had the second group listed A too, A would still lead and be marked.
    choice.marked = !reference.IsEmpty() && !common.isEmpty() && common.first() == reference;
    choice.apps = common;
    for (const NSURL& app : common) choice.infos.append(CurrentAppRegistry().Info(app));
    return choice;
}

void FillAppOpenMenu(QMenu* menu, const QList<FolderItem>& files, const OpenWithChoice& choice) {
    const AppList& common = choice.apps;
    for (qsizetype i = 0; i < common.size(); ++i) {
        const bool isDefault = choice.marked && i == 0;
        // A missing entry becomes nullopt, which the item shows as an application not found; it
        // does not ask the registry again.
        const auto info = i < choice.infos.size() ? choice.infos[i] : std::nullopt;
        menu->addAction(new OpenAppMenuItem(common[i], info, files, isDefault, menu));
        if (isDefault && common.size() > 1)
            menu->addSeparator();
    }
}

void SetAppOpenMenuItem(QMenu* menu, const QList<FolderItem>& files, bool clear) {
    if (!menu)
        throw NilObjectException("SetAppOpenMenuItem: no menu");
    // Clearing comes before the check for an empty selection, so that old items do not linger when
    // nothing is selected.
    if (clear)
        menu->clear();
    if (files.isEmpty())
        return;
    FillAppOpenMenu(menu, files, ChooseOpenWithApps(files));
}

QList<NSURL> OpenableItems(const QList<FolderItem>& files, const NSURL& application) {
    QList<NSURL> items;
    for (const FolderItem& file : files)
        if (IsOpenable(file, application))
            items.append(ItemURL(file));
    return items;
}

PreparedPrompt PrepareOpenWithPrompt(const QList<FolderItem>& files) {
    // Only the files that are there, as a file list keeps them.
    QList<FolderItem> present;
    for (const FolderItem& file : files)
        if (FList::IsUsable(file))
            present.append(file);
    if (present.isEmpty())
        return [](QWidget*, const QString&) { return false; };
    const FolderItem first = present.first();
    // Runs index for index beside present; the answer below pairs the two by position. Unlike the
    // submenu, this asks once per file, not per extension.
    QList<AppList> appsOf;
    appsOf.reserve(present.size());
    for (const FolderItem& file : present)
        appsOf.append(AppsForFolderItem(file));
    // The type name is used only in the message that no application was found, so it is looked up
    // only for that case.
    const QString typeName = appsOf.first().isEmpty() ? TypeNameOf(first) : QString();
    // The chooser's names and icons, learnt here too.
    QList<std::optional<OSLib::LaunchServices::ApplicationInfo>> infos;
    for (const NSURL& app : appsOf.first()) infos.append(CurrentAppRegistry().Info(app));
    // Everything is captured by value, so the answer can outlive this call and run on another
    // thread.
    return [present, appsOf, typeName, infos](QWidget* window, const QString& why) {
        const FolderItem& first = present.first();
        const AppList& applications = appsOf.first();
        if (applications.isEmpty()) {
            // Never an empty chooser: the user learns that nothing here opens it.
            const QString none = MC::FillMsg(MC::Msg_FileAction_NoApplication(), first.DisplayName(), typeName);
            // A given reason takes the first text and the missing application the second; without
            // a reason the latter moves up to the first.
            ModMessage::Msg_ShowMessage(why.isEmpty() ? none : why, why.isEmpty() ? QString() : none, MC::OK(),
                                        QString(), 2);
            return true;
        }
        // The inner block destroys the chooser before the start is prepared.
        std::optional<NSURL> chosen;
        {
            WinOpenerSelecter chooser(window);
            chooser.SetReason(why);
            chosen = chooser.ShowDialogWithApplications(applications, window, infos);
        }
        if (!chosen)
            return true;
        QList<NSURL> items;
        // Filters with the lists learnt earlier. If a.png opens in P and Q but b.txt only in Q,
        // choosing P starts it with a.png alone.
        for (qsizetype i = 0; i < present.size(); ++i)
            if (appsOf[i].contains(*chosen))
                items.append(ItemURL(present[i]));
        if (!items.isEmpty())
            LaunchLater(*chosen, items);
        return true;
    };
}

void LaunchOpenableLater(const NSURL& application, const QList<FolderItem>& files) {
    // The worker holds its own copies, as the caller may be gone before it runs. Files the
    // application does not open are dropped there, and with none left nothing is started.
    StartDetachedBackgroundThread("kavio-launch", [application, files] {
        const QList<NSURL> items = OpenableItems(files, application);
        if (!items.isEmpty())
            CurrentAppRegistry().Launch(application, items); // a failure is logged by the registry
    });
}

// Items are passed on unfiltered, so the caller picks those the application opens.
void LaunchLater(const NSURL& application, const QList<NSURL>& items) {
    StartDetachedBackgroundThread("kavio-launch",
                                  [application, items] { CurrentAppRegistry().Launch(application, items); });
}

bool OpenFileWithPrompt(const FList& files, QWidget* window, const QString& why) {
    // Both steps run back to back on the calling thread, so this form does wait for the file
    // system.
    return PrepareOpenWithPrompt(files.GetFiles())(window, why);
}

} // namespace kavio::OpenApp
