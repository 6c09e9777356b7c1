/*
 * Builds the headline that tells which part of a sorted folder is on screen. Text checks that the
 * folder overflows the visible range, takes the caption for its sort key and joins it with the
 * values of the first and last visible items. Those values come through KnownValue, which prefers
 * facts already recorded, whereas the public Value reads size, dates and label from the item
 * itself. Empty strings carry every "nothing to show" case between these functions.
 */
#include "folderview/panels/grid/GridHeadLine.h"

#include "core/util/Helpers.h"
#include "core/util/MacSysInfoMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

namespace kavio::GridHeadLine {

using Key = KavioFolderMng::KavioFolderSortKey;

namespace {

// The first `length` characters (a surrogate pair counts as one).
QString FirstCharacters(const QString& text, int length) {
    // Counts UTF-16 units, two for a pair, so the cut never splits one: for a length of 2, a pair
    // followed by "ab" is cut after 3 units. A high surrogate at the very end counts as one, which
    // keeps the index inside the text.
    qsizetype units = 0;
    for (int i = 0; i < length && units < text.size(); ++i)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString ShortDate(const QDateTime& when) {
    // An invalid date becomes an empty value, which Text treats like a missing item.
    return when.isValid() ? QLocale().toString(when.date(), QLocale::ShortFormat) : QString();
}

KavioFileRef ItemAt(KavioFolder& folder, int64_t num) {
    // Numbers start at 1; one outside the folder gives null, which KnownValue turns into an empty
    // text.
    if (num < 1 || num > folder.Count()) return nullptr;
    return folder.GetContentsAtNum(int(num));
}

// The value of an item as its folder's listing saw it, the label as last
// read (by the sort, or by the cells' looks): the headline asks no disk.
QString KnownValue(Key key, const KavioFileRef& file) {
    if (!file) return QString();
    const FolderItem item = file->LastKnownTrueItem();
    if (item.IsNull()) return QString();
    const KavioFile::LengthAndDates facts = file->LastKnownLengthAndDates();
    // Without valid recorded facts the date stays empty; the item is not asked instead.
    const auto date = [&](const FileTime& when) { return facts.valid ? ShortDate(when.ToDateTime()) : QString(); };
    switch (key) {
    case Key::Size: return facts.valid ? TypeExchanger::TCast_MakeSizeText(facts.length, QStringLiteral("####")) : QString();
    case Key::CDate: return date(facts.created);
    case Key::ModfDate: return date(facts.modified);
    case Key::Label: return MacSysInfoMng::MacSys_GetLabelStrAtIndex(BasicFileInfo::FInfo_KnownFileLabel(item));
    // Name, extension and path need none of the recorded facts, so they share the code of Value.
    default: return Value(key, item);
    }
}

} // namespace

QString Caption(Key key) {
    switch (key) {
    // An unsorted folder is captioned like one sorted by name; Value pairs the two keys in the
    // same way, and both must stay in step.
    case Key::None:
    case Key::Name: return MC::Name();
    case Key::Ext: return MC::Extension();
    case Key::Size: return MC::FileSize();
    case Key::CDate: return MC::CreationDate();
    case Key::ModfDate: return MC::ModificationDate();
    case Key::Dir: return MC::Path();
    case Key::Label: return MC::Label();
    default: return QString();
    }
}

QString Value(Key key, const FolderItem& item) {
    if (item.IsNull()) return QString();
    switch (key) {
    case Key::None:
    case Key::Name: return FirstCharacters(item.Name(), kValueLength);
    case Key::Ext: return BasicFileInfo::FInfo_GetFileNameExtension(item);
    case Key::Size: return TypeExchanger::TCast_MakeSizeText(item.Length(), QStringLiteral("####"));
    case Key::CDate: return ShortDate(item.CreationDate());
    case Key::ModfDate: return ShortDate(item.ModificationDate());
    case Key::Dir: return FirstCharacters(item.ShellPath(), kValueLength);
    case Key::Label: return MacSysInfoMng::MacSys_GetLabelStrAtIndex(BasicFileInfo::FInfo_GetFileLabel(item));
    default: return QString();
    }
}

QString Text(KavioFolder& folder, const Coordinates::sRange& range) {
    const int64_t count = folder.Count();
    // A folder that exactly fills the range needs no headline: with 20 visible places, 20 items
    // give none and 21 give one.
    if (count == 0 || count <= range.count) return QString();
    const Key key = folder.SortKey();
    const QString caption = Caption(key);
    // An empty caption marks a key without headline, so no item is looked up for it.
    if (caption.isEmpty()) return QString();
    const QString first = KnownValue(key, ItemAt(folder, range.start));
    // The range counts places, not items: start 41 with 20 places asks for number 60, which in a
    // folder of 50 gives an empty value.
    const QString last = KnownValue(key, ItemAt(folder, range.start + range.count - 1));
    if (first.isEmpty() && last.isEmpty()) return QString();
    if (StringUtil::Equals(first, last)) return caption + QStringLiteral(" : ") + first;
    return caption + QStringLiteral(" : ") + first + QStringLiteral(" - ") + last;
}

} // namespace kavio::GridHeadLine
