/*
 * Builds and takes apart URLs, each held as a text with its parsed QUrl beside it, and converts
 * numbers between whole and floating-point form. Paths travel as raw bytes: FileURLWithPathBytes
 * escapes them into a "file:" text and FileSystemPathBytes decodes them again, dropping trailing
 * slashes. The bookmark methods rest on that pair, passing AliasMng the bytes of a path and making
 * a URL from the item it finds.
 */
#include "platform/cocoa/Foundation.h"

#include "platform/files/AliasMng.h"
#include "runtime/RuntimeException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <cmath>
#include <limits>

namespace kavio::CocoaLibMod {

namespace {

// Characters a URL text may hold as they stand; everything else (spaces,
// controls, non-ASCII) must come percent-escaped.
bool AllUrlCharacters(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u <= 0x20 || u >= 0x7F) return false;
        // '%' passes here; whether two hex digits follow it is left to the strict parse in
        // URLWithString.
        if (c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('\\') ||
            c == QLatin1Char('^') || c == QLatin1Char('`') || c == QLatin1Char('{') || c == QLatin1Char('|') ||
            c == QLatin1Char('}'))
            return false;
    }
    return true;
}

} // namespace

std::optional<NSURL> NSURL::URLWithString(const QString& text) {
    // Tested before the parse because QUrl, even in strict mode, takes non-ASCII characters that
    // must come escaped here.
    if (text.isEmpty() || !AllUrlCharacters(text)) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return NSURL(text, std::move(url));
}

NSURL NSURL::CFURLCreateWithString(const QString& text) {
    return URLWithString(text).value_or(NSURL());
}

NSURL NSURL::fileURLWithPath(const QString& path) {
    if (path.isEmpty()) return {};
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return FileURLWithPathBytes(QFile::encodeName(absolute));
}

NSURL NSURL::FileURLWithPathBytes(const QByteArray& path) {
    if (path.isEmpty()) return {};
    QByteArray absolute = path;
    if (!absolute.startsWith('/')) absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
    // Unreserved characters and the ones a path may hold unescaped stay;
    // everything else, non-UTF-8 bytes included, becomes %XX.
    const QByteArray escaped = absolute.toPercentEncoding(QByteArrayLiteral("/!$&'()*+,;=:@"));
    const QString text = QStringLiteral("file://") + QString::fromLatin1(escaped);
    return NSURL(text, QUrl(text, QUrl::StrictMode));
}

bool NSURL::isFileURL() const {
    return !IsEmpty() && url_.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

QString NSURL::CopyPath() const {
    if (IsEmpty()) return {};
    return url_.path(QUrl::FullyEncoded);
}

QByteArray NSURL::FileSystemPathBytes() const {
    if (IsEmpty()) return {};
    // Takes the path still escaped and decodes it straight to bytes, since a detour through
    // QString would spoil bytes that are not UTF-8: "%FF" must come back as the single byte FF.
    QByteArray bytes = QByteArray::fromPercentEncoding(url_.path(QUrl::FullyEncoded).toLatin1());
    while (bytes.size() > 1 && bytes.endsWith('/')) bytes.chop(1);
    return bytes;
}

QString NSURL::CopyFileSystemPath(int style) const {
    switch (style) {
    case 0: return QFile::decodeName(FileSystemPathBytes());
    case 1:
    case 2:
        throw UnsupportedOperationException(
            QStringLiteral("NSURL.CopyFileSystemPath: path style %1 (HFS or Windows) names no path here").arg(style));
    default:
        throw InvalidArgumentException(QStringLiteral("NSURL.CopyFileSystemPath: no path style %1").arg(style));
    }
}

double NSNumber::doubleValue() const {
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 gives 9007199254740992.
    if (const auto* i = std::get_if<int64_t>(&v_)) return double(*i);
    return std::get<double>(v_);
}

int64_t NSNumber::longValue() const {
    if (const auto* i = std::get_if<int64_t>(&v_)) return *i;
    const double d = std::get<double>(v_);
    // NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(d)) return 0;
    // Converting a double outside the 64-bit range is undefined, so the limits come before the
    // cast. This literal rounds to 2^63, the first value that no longer fits, hence >= and not >.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return int64_t(d); // truncation toward zero
}

QString NSNumber::Description() const {
    // Whole numbers skip the double, so all their digits are kept.
    if (const auto* i = std::get_if<int64_t>(&v_)) return QString::number(*i);
    return QString::number(std::get<double>(v_), 'g', QLocale::FloatingPointShortest);
}

std::optional<QByteArray> NSData::getBytes() const {
    if (bytes_.isEmpty()) return std::nullopt;
    return bytes_;
}

std::optional<NSData> NSURL::bookmarkData() const {
    if (!isFileURL()) return std::nullopt;
    const QByteArray record = AliasMng::MakeBookmarkRecord(FolderItem::FromNativeBytes(FileSystemPathBytes()));
    if (record.isEmpty()) return std::nullopt;
    return NSData::dataWithBytes(record);
}

std::optional<NSURL> NSURL::URLByResolvingBookmarkData(const NSData& data) {
    AliasMng::BookmarkRecord record;
    if (!AliasMng::DecodeBookmark(data.Bytes(), &record)) return std::nullopt;
    const FolderItem item = AliasMng::FindBookmarkedItem(record);
    if (item.IsNull()) return std::nullopt;
    // Made from the path of the item found, so after a rename the URL carries the new name.
    return FileURLWithPathBytes(item.PathBytes());
}

} // namespace kavio::CocoaLibMod
