/*
 * Reads and writes single extended attributes of a file, and lays the comment and the tag list on
 * top of them as UTF-8 text. A tag change is a full cycle: ReadTags gives the list, the caller
 * alters it, and WriteTags replaces the whole value, so a list that was not read first is lost. A
 * colour label has no storage of its own but is one of the tags, found by LabelFromTags and
 * exchanged by TagsWithLabel.
 */
#include "platform/desktop/XdgAttributes.h"

#include "runtime/files/ItemMoves.h"

#include <cerrno>
#include <sys/xattr.h>

namespace kavio::desktop {

namespace {
constexpr char kComment[] = "user.xdg.comment";
constexpr char kTags[] = "user.xdg.tags";
// Larger values are not ours to read: a tag list or comment is short.
constexpr ssize_t kMaxValue = 64 * 1024;
} // namespace

// Asks for the length, then for the bytes. Another program may change the value between the two
// calls: a shorter one is cut to what came, a longer one gives ERANGE and a new round, at most
// three in all.
std::optional<QByteArray> ReadAttribute(const QByteArray& path, const char* name, int* error) {
    if (error) *error = 0;
    QByteArray value;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ssize_t len = lgetxattr(path.constData(), name, nullptr, 0);
        if (len < 0) {
            int e = errno;
            if (error) *error = e == ENODATA ? 0 : e;
            return std::nullopt;
        }
        if (len > kMaxValue) {
            if (error) *error = E2BIG;
            return std::nullopt;
        }
        value.resize(len);
        // An attribute set to nothing is an empty value, not nullopt. It must return here, as a
        // second call with size 0 would only ask for the length again.
        if (len == 0) return value;
        ssize_t got = lgetxattr(path.constData(), name, value.data(), size_t(len));
        if (got >= 0) {
            value.resize(got);
            return value;
        }
        if (errno != ERANGE) {  // ERANGE: it grew in between; ask again
            int e = errno;
            if (error) *error = e == ENODATA ? 0 : e;
            return std::nullopt;
        }
    }
    if (error) *error = ERANGE;
    return std::nullopt;
}

int WriteAttribute(const QByteArray& path, const char* name, const QByteArray& value) {
    if (value.isEmpty()) {
        // ENODATA: there was none to remove, and nothing changed. Other
        // errors (a file system without user attributes): nothing was set.
        if (lremovexattr(path.constData(), name) != 0) return errno == ENODATA ? 0 : errno;
    } else if (lsetxattr(path.constData(), name, value.constData(), size_t(value.size()), 0) != 0) {
        return errno;
    }
    // The file's change time moved with it: the windows that hold the file
    // (a picture being edited) know that its content did not.
    ItemMoves::TellChangedInPlace(FolderItem::FromNativeBytes(path));
    return 0;
}

QString ReadComment(const QByteArray& path, int* error) {
    auto v = ReadAttribute(path, kComment, error);
    return v ? QString::fromUtf8(*v) : QString();
}

int WriteComment(const QByteArray& path, const QString& comment) {
    return WriteAttribute(path, kComment, comment.toUtf8());
}

QStringList ParseTags(const QByteArray& value) {
    QStringList out;
    for (const QByteArray& part : value.split(',')) {
        QString t = QString::fromUtf8(part).trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// A comma inside a tag is removed, since ParseTags would split there: "a,b" is written as "ab". A
// list with nothing left gives empty text, which makes WriteTags remove the attribute.
QByteArray FormatTags(const QStringList& tags) {
    QStringList clean;
    for (const QString& t : tags) {
        QString s = t.trimmed();
        s.remove(QLatin1Char(','));
        if (!s.isEmpty()) clean << s;
    }
    return clean.join(QLatin1Char(',')).toUtf8();
}

QStringList ReadTags(const QByteArray& path, int* error) {
    auto v = ReadAttribute(path, kTags, error);
    return v ? ParseTags(*v) : QStringList();
}

int WriteTags(const QByteArray& path, const QStringList& tags) { return WriteAttribute(path, kTags, FormatTags(tags)); }

const QStringList& LabelNames() {
    static const QStringList names = {
        QStringLiteral("None"),   QStringLiteral("Gray"), QStringLiteral("Green"), QStringLiteral("Purple"),
        QStringLiteral("Blue"),   QStringLiteral("Yellow"), QStringLiteral("Red"), QStringLiteral("Orange"),
    };
    return names;
}

// Indexed like LabelNames, so both lists must keep the same order and length: 6 is "Red" and
// 0xF2645A.
const QList<unsigned>& LabelColors() {
    static const QList<unsigned> colors = {0xFFFFFF, 0xA8A8A8, 0xA5D65B, 0xBE8FD9,
                                           0x5EA7F7, 0xF2D94B, 0xF2645A, 0xF5A44E};
    return colors;
}

// The order of the tags decides, not the label numbers: "work", "red", "Blue" gives 6. The search
// starts at 1, so a tag "None" is an ordinary tag.
int LabelFromTags(const QStringList& tags) {
    const QStringList& names = LabelNames();
    for (const QString& t : tags)
        for (int i = 1; i < names.size(); ++i)
            if (t.compare(names[i], Qt::CaseInsensitive) == 0) return i;
    return 0;
}

// For example "work", "red", "trip" with label 4 becomes "work", "trip", "Blue".
QStringList TagsWithLabel(const QStringList& tags, int label) {
    const QStringList& names = LabelNames();
    QStringList out;
    for (const QString& t : tags) {
        bool isLabel = false;
        for (int i = 1; i < names.size(); ++i) isLabel = isLabel || t.compare(names[i], Qt::CaseInsensitive) == 0;
        if (!isLabel) out << t;
    }
    if (label >= 1 && label < names.size()) out << names[label];
    return out;
}

} // namespace kavio::desktop
