/*
 * Holds the pick-up settings as globals, loads and stores them through the application
 * preferences, and clears expired pick-ups at start-up. InitKavioPickupMng sets start values, lets
 * ReadSettings replace them with stored ones, and then runs CleanUp, which needs the final term
 * and removing method. CleanUp takes its list from CollectExpired, asks with the text of
 * CleanUpExplanation where the method calls for it, and then trashes or deletes. The setters
 * change memory only; nothing is stored until SaveKavioPickupMng is called.
 */
#include "model/kinds/KavioPickupMng.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "runtime/RuntimeException.h"
#include "runtime/Variant.h"

#include <QtCore/QCollator>
#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>

namespace kavio::KavioPickupMng {

namespace {

// CollectExpired reads this directly. Until InitKavioPickupMng or the setter has run it is 0 days,
// and a ".pickup" item created before the current second would already count as expired.
int64_t gAutoSavingTerms = 0;
int64_t gRemovingMethod = 0;
bool gItemDragging = false;
std::function<void(const FolderItem&)> gFolderOpener;
ClockFn gWallClock;

const QString kKavioPickupMngClassKey = QString::fromLatin1(AppPref::Keys::PickupMng);
const QString kKavioPickupMngSender = QStringLiteral("KavioPickupMng");
const QString kPickupExt = QStringLiteral(".pickup");

// Seconds with a fraction from either source: microseconds divided by 1e6, or milliseconds by
// 1000. CollectExpired drops the fraction.
double NowSeconds() {
    if (gWallClock) return gWallClock() / 1e6;
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The name a user sees for a pick-up file: its extension is hidden.
QString ShownName(const FolderItem& item) {
    QString name = item.DisplayName();
    // A file named just ".pickup" keeps its name; chopping it would leave the user an empty line.
    if (name.endsWith(kPickupExt, Qt::CaseInsensitive) && name.size() > kPickupExt.size())
        name.chop(kPickupExt.size());
    return name;
}

// Leaves the globals as they are when nothing is stored under the class key or the stored LeastVer
// is 101 or more; the 100 that SaveKavioPickupMng writes passes. A raise partway goes up to
// InitKavioPickupMng and skips CleanUp, so nothing is removed on half-read settings.
void ReadSettings() {
    const DictionaryRef dict = AppPref::AppPref_GetDict(kKavioPickupMngClassKey);
    if (!dict || !dict->HasKey(kKavioPickupMngClassKey) || !dict->HasKey(QStringLiteral("Info:LeastVer"))) return;
    if (dict->Value(QStringLiteral("Info:LeastVer")).IntegerValue() >= 101) return;
    // The three keys are always written together: a missing one raises.
    gAutoSavingTerms = dict->Value(QStringLiteral("AutoSavingTerms")).IntegerValue();
    gRemovingMethod = dict->Value(QStringLiteral("OldPickupRemovingMethod")).IntegerValue();
    gItemDragging = dict->Value(QStringLiteral("IsEnablePickupItemDragging")).BooleanValue();
}

void CleanUp() {
    FolderItem folder;
    try {
        folder = FolderItem(SpFolders::Pickups());
    } catch (const RuntimeException&) {
        return; // no settings folder: nothing to clean
    }
    if (BasicFileInfo::CheckBasicalFileErr(folder)) return;
    const QList<FolderItem> expired = CollectExpired(folder, NowSeconds());
    if (expired.isEmpty()) return;
    // By value: 0 asks and deletes, 1 asks and trashes, 2 deletes and 3 trashes without asking.
    if (gRemovingMethod <= 1) {
        if (gFolderOpener) gFolderOpener(folder);
        const QString message =
            gRemovingMethod != 0 ? MC::Msg_PickupMng_TrashOld() : MC::Msg_PickupMng_DelOld();
        if (!ModMessage::Msg_ShowMessage(message, CleanUpExplanation(expired), MC::Delete(), MC::Reserve(), 2))
            return; // reserved: asked again at the next start
    }
    if (gRemovingMethod & 1) {
        FileAction::MoveFilesToTrash(expired);
    } else {
        for (const FolderItem& item : expired) FileAction::DeleteFolder(item, false);
    }
}

} // namespace

int64_t AutoSavingTerms() { return gAutoSavingTerms; }
void SetAutoSavingTerms(int64_t days) { gAutoSavingTerms = days; }
int64_t OldPickupRemovingMethod() { return gRemovingMethod; }
void SetOldPickupRemovingMethod(int64_t method) { gRemovingMethod = method; }
bool IsEnablePickupItemDragging() { return gItemDragging; }
void SetIsEnablePickupItemDragging(bool enable) { gItemDragging = enable; }
void SetFolderOpener(std::function<void(const FolderItem&)> opener) { gFolderOpener = std::move(opener); }
void SetWallClock(ClockFn clock) { gWallClock = std::move(clock); }

QList<FolderItem> CollectExpired(const FolderItem& folder, double nowSeconds) {
    QList<FolderItem> out;
    // Whole seconds on both sides: a pick-up made exactly the term before, to
    // the second, stays.
    const double limit = std::floor(nowSeconds) - static_cast<double>(gAutoSavingTerms) * 86400.0;
    // The children in name order, each as itself: a link is judged, and
    // removed, as the link.
    QList<FolderItem> children = folder.Children();
    QCollator& collator = BasicFileInfo::NameCollator();
    // This order carries over into the question's list and the removal; names the collator holds
    // equal keep their listing order.
    std::stable_sort(children.begin(), children.end(), [&collator](const FolderItem& a, const FolderItem& b) {
        return collator.compare(a.Name(), b.Name()) < 0;
    });
    for (const FolderItem& child : children) {
        if (!child.Name().endsWith(kPickupExt, Qt::CaseInsensitive)) continue;
        const FileStat stat = child.Stat(); // does not follow links
        if (!stat.exists) continue; // gone meanwhile
        const double created = static_cast<double>(stat.createdTime.seconds);
        // With nowSeconds 1000000.9 and a term of 7, limit is 1000000 - 604800 = 395200: an item
        // created at 395199 is taken, one created at 395200 stays.
        if (created < limit) out.append(child);
    }
    return out;
}

QString CleanUpExplanation(const QList<FolderItem>& items) {
    QString text = MC::TargetItem_c();
    for (int i = 0; i < items.size(); ++i) {
        // Only the first name follows the TargetItem_c text on its line; each later line starts
        // with five full-width spaces instead.
        if (i > 0) text += QString(5, QChar(0x3000));
        text += ShownName(items[i]) + QLatin1Char('\r');
    }
    return text + MC::Msg_PickupMng_ReserveWarn();
}

void InitKavioPickupMng() {
    try {
        // Set before ReadSettings, which may return without assigning anything.
        gAutoSavingTerms = 7;
        gRemovingMethod = 0;
        ReadSettings();
        CleanUp();
    } catch (const std::exception& e) {
        // Logs the exception itself and then the marker; a thrown object of another type leaves
        // only the marker.
        ErrMng::LogError(kKavioPickupMngSender, e);
        ErrMng::LogError(kKavioPickupMngSender, QStringLiteral("ERROR@Init"));
    } catch (...) {
        ErrMng::LogError(kKavioPickupMngSender, QStringLiteral("ERROR@Init"));
    }
}

void SaveKavioPickupMng() {
    const DictionaryRef dict = Dictionary::Create();
    // ReadSettings ignores a dictionary without this key or without Info:LeastVer. Raising
    // LeastVer to 101 would make it ignore what is written here.
    dict->SetValue(kKavioPickupMngClassKey, true);
    dict->SetValue(QStringLiteral("Info:LeastVer"), 100);
    dict->SetValue(QStringLiteral("Info:Version"), 100);
    dict->SetValue(QStringLiteral("AutoSavingTerms"), Variant(gAutoSavingTerms));
    dict->SetValue(QStringLiteral("OldPickupRemovingMethod"), Variant(gRemovingMethod));
    dict->SetValue(QStringLiteral("IsEnablePickupItemDragging"), gItemDragging);
    AppPref::AppPref_SetDict(kKavioPickupMngClassKey, dict);
}

} // namespace kavio::KavioPickupMng
