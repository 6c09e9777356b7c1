/*
 * Answers questions about single items (comment, label, extension, image type) and lists, counts
 * and orders the content of folders. Labels live on disk as tags, with a table in memory beside
 * them: reading or setting a label updates the table, and painting code can ask the table without
 * touching the disk. Names are ordered by a collator that each thread has for itself, with the
 * name's bytes deciding between names it holds equal. AsciiNameOrder is a table of ranks for ASCII
 * names that is only handed out when it agreed with that collator in a trial.
 */
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"
#include "platform/files/NameSort.h"

#include "core/errors/ErrMng.h"
#include "platform/desktop/XdgAttributes.h"
#include "runtime/files/ShellForm.h"

#include <QtCore/QCollator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <cerrno>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <mutex>

namespace kavio::BasicFileInfo {

namespace {

std::mutex gTestMutex;
// Guarded by gTestMutex; while it is empty, DefaultIsImageFile answers.
ImageFileTest gImageFileTest;

// Built-in answer until the file-type tables register theirs.
bool DefaultIsImageFile(const FolderItem& item, bool viewerOnly) {
    static const QSet<QString> viewer = {
        QStringLiteral("bmp"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),
        QStringLiteral("pict"), QStringLiteral("pct"),  QStringLiteral("pic"),  QStringLiteral("png"),
        QStringLiteral("psd"),  QStringLiteral("qtif"), QStringLiteral("qti"),  QStringLiteral("tif"),
        QStringLiteral("tiff"),
    };
    // These count only when viewerOnly is false: "a.gif" is an image file in general but not one
    // for the viewer. Both sets are in lower case, as the extension is lowered before the lookup.
    static const QSet<QString> others = {
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("jp2"), QStringLiteral("j2k"),  QStringLiteral("tga"),  QStringLiteral("ico"),
        QStringLiteral("icns"), QStringLiteral("sgi"), QStringLiteral("exr"),  QStringLiteral("dng"),
        QStringLiteral("cr2"), QStringLiteral("nef"),  QStringLiteral("arw"),  QStringLiteral("orf"),
        QStringLiteral("raf"), QStringLiteral("rw2"),
    };
    QString ext = FInfo_GetFileNameExtension(item).toLower();
    if (ext.isEmpty()) return false;
    return viewer.contains(ext) || (!viewerOnly && others.contains(ext));
}

// Works on text and on raw bytes alike, so names that are not UTF-8 can be split without
// converting them. "a.tar.gz" gives "gz", and "name." gives an empty extension.
template <class S>
S ExtensionOf(const S& name) {
    int dot = int(name.lastIndexOf('.'));
    if (dot < 0) return S();
    if (dot == 0 && name.indexOf('.', 1) < 0) return S();  // ".profile": its only dot leads
    return name.mid(dot + 1);
}

// Takes off the extension and its dot: "photo.jpg" has 9 characters, less 3 and 1 leaves "photo".
// A name without an extension stays whole, so "name." keeps its dot.
template <class S>
S BodyOf(const S& name) {
    S ext = ExtensionOf(name);
    if (ext.isEmpty()) return name;
    return name.left(name.size() - ext.size() - 1);
}

} // namespace

bool CheckBasicalFileErr(const FolderItem& item) { return item.IsNull() || !item.Exists(); }

// ---------------------------------------------------------------- comment and label

QString FInfo_GetFileComment(const FolderItem& item) {
    if (CheckBasicalFileErr(item)) return {};
    // The error is not asked for, so a comment that cannot be read looks the same as none.
    return desktop::ReadComment(item.PathBytes());
}

// An empty comment removes the attribute.
bool FInfo_SetFileComment(const FolderItem& item, const QString& comment) {
    if (CheckBasicalFileErr(item)) return false;
    int e = desktop::WriteComment(item.PathBytes(), comment);
    if (e) ErrMng::LogError(QStringLiteral("FInfo"), QStringLiteral("SetFileComment -- errcode = %1 , path = %2")
                                                         .arg(e).arg(item.NativePath()));
    return e == 0;
}

// ---------------------------------------------------------------- extension visibility

namespace {
constexpr const char* kHiddenExtensionAttribute = "user.kavio.hidden-extension";
} // namespace

bool FInfo_GetExtensionVisible(const FolderItem& item) {
    if (CheckBasicalFileErr(item)) return true;
    const std::optional<QByteArray> value = desktop::ReadAttribute(item.PathBytes(), kHiddenExtensionAttribute);
    // Only the value "1" hides the extension. A missing attribute, a failed read or another value
    // leaves it visible.
    return !(value && *value == "1");
}

bool FInfo_SetExtensionVisible(const FolderItem& item, bool visible) {
    if (CheckBasicalFileErr(item)) return false;
    // Visible is the default, so showing the extension removes the attribute instead of storing a
    // second value.
    const int e = desktop::WriteAttribute(item.PathBytes(), kHiddenExtensionAttribute,
                                          visible ? QByteArray() : QByteArray("1"));
    if (e) ErrMng::LogError(QStringLiteral("FInfo"), QStringLiteral("SetExtensionVisible -- errcode = %1 , path = %2")
                                                         .arg(e).arg(item.NativePath()));
    return e == 0;
}

namespace {

// The labels read or written last, by path: what a window draws without
// asking the disk. Bounded: emptied when it grows past its size.
struct KnownLabels {
    std::mutex mutex;
    QHash<QByteArray, int64_t> byPath;
    void Put(const QByteArray& path, int64_t label) {
        std::lock_guard lock(mutex);
        // The whole table goes at once when it holds 200000 paths, also when the path to be put is
        // already in it. Labels then answer 0 from the table until they are read or set again.
        if (byPath.size() >= 200000) byPath.clear();
        byPath.insert(path, label);
    }
};

KnownLabels& Known() {
    static KnownLabels* known = new KnownLabels; // never destroyed: workers may read it as the process ends
    return *known;
}

} // namespace

int64_t FInfo_GetFileLabel(const FolderItem& item) {
    // A missing item has no tags to read: reading them answers 0 without
    // asking first whether it is there (cells ask on every paint).
    if (item.IsNull()) return 0;
    const int64_t label = desktop::LabelFromTags(desktop::ReadTags(item.PathBytes()));
    // A read that failed or found no label stores 0 as well, which replaces an older label of an
    // item that has since gone.
    Known().Put(item.PathBytes(), label);
    return label;
}

// Answers 0 both for an item without a label and for one whose label is not in the table, so a
// caller that must know the difference has to use FInfo_GetFileLabel.
int64_t FInfo_KnownFileLabel(const FolderItem& item) {
    if (item.IsNull()) return 0;
    KnownLabels& known = Known();
    std::lock_guard lock(known.mutex);
    return known.byPath.value(item.PathBytes(), 0);
}

// Changes the table only, not the file. Numbers outside 0 to 7 are stored as 0.
void FInfo_ShowFileLabel(const FolderItem& item, int64_t label) {
    if (item.IsNull()) return;
    Known().Put(item.PathBytes(), label >= 0 && label < desktop::LabelNames().size() ? label : 0);
}

bool FInfo_SetFileLabel(const FolderItem& item, int64_t label, int* error) {
    if (error) *error = 0;
    if (CheckBasicalFileErr(item)) {
        ErrMng::LogError(QStringLiteral("FInfo"), QStringLiteral("SetLabelOfFile"));
        if (error) *error = ENOENT;
        return false;
    }
    int readErr = 0;
    // The tags must be read before they are written. When reading fails, nothing is written, since
    // the new list would lack the tags that could not be read; an attribute that is not set is no
    // error and gives an empty list.
    QStringList tags = desktop::ReadTags(item.PathBytes(), &readErr);
    int e = readErr;
    if (!e) {
        // A number out of range becomes 0, which takes the label off and keeps the other tags.
        int n = label >= 0 && label < desktop::LabelNames().size() ? int(label) : 0;
        e = desktop::WriteTags(item.PathBytes(), desktop::TagsWithLabel(tags, n));
    }
    if (e) {
        ErrMng::LogError(QStringLiteral("FInfo"),
                         QStringLiteral("SetLabelOfFile -- errcode = %1 , path = %2").arg(e).arg(item.NativePath()));
        if (error) *error = e;
        return false;
    }
    // Only after the write succeeded, so the table does not show a label that the file did not
    // get.
    FInfo_ShowFileLabel(item, label);
    return true;
}

// ---------------------------------------------------------------- names

QString FInfo_GetNameExtension(const QString& name) { return ExtensionOf(name); }
QString FInfo_GetNameBody(const QString& name) { return BodyOf(name); }
QByteArray FInfo_GetNameExtension(const QByteArray& name) { return ExtensionOf(name); }
QByteArray FInfo_GetNameBody(const QByteArray& name) { return BodyOf(name); }

QString FInfo_GetFileNameExtension(const FolderItem& item) {
    return item.IsNull() ? QString() : FInfo_GetNameExtension(item.Name());
}

QString FInfo_GetFileNameBody(const FolderItem& item) {
    return item.IsNull() ? QString() : FInfo_GetNameBody(item.Name());
}

// ---------------------------------------------------------------- image files

bool FInfo_IsImageFile(const FolderItem& item, bool viewerOnly) {
    // The test is copied under the lock and called outside it, so a slow test holds up no other
    // thread, and a test that calls back into these functions does not deadlock.
    ImageFileTest test;
    {
        std::lock_guard<std::mutex> lock(gTestMutex);
        test = gImageFileTest;
    }
    return test ? test(item, viewerOnly) : DefaultIsImageFile(item, viewerOnly);
}

// An empty test brings the built-in answer back.
void SetImageFileTest(ImageFileTest test) {
    std::lock_guard<std::mutex> lock(gTestMutex);
    gImageFileTest = std::move(test);
}

// ---------------------------------------------------------------- folders

int64_t FInfo_CountFile(const FolderItem& folder, int64_t maximum) {
    // Folders count as items themselves, and their content is added to them.
    if (folder.IsNull() || !folder.IsFolder()) return 0;
    int64_t count = 0;
    for (const FolderItem& child : folder.Children()) {
        if (count >= maximum) break;
        ++count;
        // The subfolder gets only what is left of the maximum: with a maximum of 10 and 4 counted,
        // this folder included, it may add at most 6, so the walk ends early in large trees.
        if (child.IsFolder()) count += FInfo_CountFile(child, maximum - count);
    }
    // A negative maximum gives 0.
    return std::min(count, std::max<int64_t>(maximum, 0));
}

QList<FolderItem> FInfo_GetChildren(const FolderItem& folder) {
    if (folder.IsNull()) return {};
    // The function tells the sort where to find the item in an element, so the same sort serves
    // plain items and items listed with their facts.
    return SortedByName(folder.Children(), [](const FolderItem& f) -> const FolderItem& { return f; });
}

QList<ListedChild> FInfo_GetChildrenWithFacts(const FolderItem& folder, StatLinks links) {
    if (folder.IsNull()) return {};
    return SortedByName(folder.ChildrenWithFacts(links), [](const ListedChild& c) -> const FolderItem& { return c.item; });
}

// Names that differ only in case are equal to the collator, so their bytes decide: "A" (0x41)
// comes before "a" (0x61). The result is 0 only for identical bytes, which keeps the order of a
// listing from depending on the order the disk gave.
int NameComp(const FolderItem& a, const FolderItem& b) {
    int c = NameCollator().compare(a.Name(), b.Name());
    if (c != 0) return c;
    QByteArray na = a.NameBytes(), nb = b.NameBytes();
    return na < nb ? -1 : (nb < na ? 1 : 0);
}

// ---------------------------------------------------------------- shell paths

QByteArray UnescapeShellPath(const QByteArray& shellPath) { return ShellForm::Read(shellPath); }

QString PrGetShellPathAsUTF8(const FolderItem& item) {
    if (item.IsNull()) return {};
    QString shell = item.ShellPath();
    if (shell.isEmpty()) return {};
    return QString::fromUtf8(UnescapeShellPath(shell.toUtf8()));
}

// Made once for the whole process with the collator of the first thread that asks. A failed
// attempt is kept too, so callers must be ready for nullptr and use the collator then.
const AsciiNameOrder* AsciiNameOrder::Get() {
    static const AsciiNameOrder* const order = Make();
    return order;
}

// Gives each printable ASCII character a rank from the collator's own order, then tries the ranks
// on character pairs. One disagreement gives nullptr, as a list sorted partly by ranks and partly
// by the collator would come out inconsistent.
const AsciiNameOrder* AsciiNameOrder::Make() {
    QCollator& collator = NameCollator();
    const auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    std::vector<QString> singles;
    for (char16_t c = 0x20; c <= 0x7e; ++c) singles.push_back(QString(QChar(c)));
    std::stable_sort(singles.begin(), singles.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    auto order = std::unique_ptr<AsciiNameOrder>(new AsciiNameOrder);
    // At most 95 characters are ranked, so the highest rank fits in a byte.
    uint8_t rank = 1;
    for (size_t i = 0; i < singles.size(); ++i) {
        // Equal characters are neighbours after the sort and share a rank, as "a" and "A" do with
        // case ignored; the rank rises only where the collator sees a difference.
        if (i > 0 && collator.compare(singles[i - 1], singles[i]) != 0) ++rank;
        // A character the collator ignores would make names equal that
        // differ by it: no order of ranks says that.
        if (collator.compare(singles[i], QString()) <= 0) return nullptr;
        order->rank_[singles[i].at(0).unicode()] = rank;
    }
    // Pairs: letters and digits with each other, and each with every other
    // printable character before and after it; rules that join letters
    // (contractions) or weigh them apart show up there.
    std::vector<QString> probes;
    // Lower case is enough here, since the loop over all printable characters brings in the
    // capitals. That makes 36 * 36 + 36 * 95 * 2 = 8136 probes.
    const QString alnum = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    for (const QChar a : alnum) {
        for (const QChar b : alnum) probes.push_back(QString(a) + b);
        for (char16_t c = 0x20; c <= 0x7e; ++c) {
            probes.push_back(QString(a) + QChar(c));
            probes.push_back(QString(QChar(c)) + a);
        }
    }
    std::sort(probes.begin(), probes.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // In a sorted list it is enough to compare neighbours: when both orders agree on each step,
    // they agree on any two probes, so 8135 steps stand for over 33 million pairs. Only signs are
    // compared, because the two may return different sizes of number for the same order.
    for (size_t i = 1; i < probes.size(); ++i)
        if (sign(collator.compare(probes[i - 1], probes[i])) != sign(order->Compare(probes[i - 1], probes[i])))
            return nullptr;
    return order.release();
}

QCollator& NameCollator() {
    // A QCollator must not be used by several threads at once, so each thread gets its own and
    // must not pass the reference on. The locale is read at the first use in a thread; a later
    // change of the default locale does not reach it.
    thread_local QCollator collator = [] {
        QLocale locale;
        // The C locale would compare by character code, without the rules of any language, and put
        // accented letters after "z".
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace kavio::BasicFileInfo
