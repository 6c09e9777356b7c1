#include "platform/desktop/ThumbnailCache.h"

#include "runtime/files/NewFileBeside.h"
#include "runtime/files/WriteAll.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtCore/QHash>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavio::ThumbnailCache {

int SizeClassFor(int maxEdge) {
    for (int size : {128, 256, 512, 1024}) {
        if (maxEdge <= size) return size;
    }
    return 0;
}

QString SizeClassFolder(int sizeClass) {
    switch (sizeClass) {
    case 128: return QStringLiteral("normal");
    case 256: return QStringLiteral("large");
    case 512: return QStringLiteral("x-large");
    case 1024: return QStringLiteral("xx-large");
    }
    return QString();
}

QString UriForPath(const QByteArray& absolutePath) {
    // Percent-encode the path's bytes as file URIs do; "/" stays.
    const QByteArray encoded = absolutePath.toPercentEncoding("/-._~!$&'()*+,;=:@");
    return QStringLiteral("file://") + QString::fromLatin1(encoded);
}

QString UriForPath(const QString& absolutePath) { return UriForPath(QFile::encodeName(absolutePath)); }

QString CacheRoot() {
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    QString base = xdg.isEmpty() ? QString() : QFile::decodeName(xdg);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

namespace {

QString Md5Name(const QString& uri) {
    const QByteArray md5 = QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(md5) + QStringLiteral(".png");
}

} // namespace

QString CacheFileFor(const QString& uri, int sizeClass) {
    return CacheRoot() + '/' + SizeClassFolder(sizeClass) + '/' + Md5Name(uri);
}

QString FailureFileFor(const QString& uri) {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QStringLiteral("0");
    return CacheRoot() + QStringLiteral("/fail/kavio-") + version + '/' + Md5Name(uri);
}

SourceFacts FactsOf(const FolderItem& file) {
    SourceFacts facts;
    struct stat st;
    if (file.IsNull() || ::stat(file.PathBytes().constData(), &st) != 0 || !S_ISREG(st.st_mode)) return facts;
    facts.uri = UriForPath(file.PathBytes());
    facts.mtimeSeconds = int64_t(st.st_mtim.tv_sec);
    facts.size = int64_t(st.st_size);
    facts.ok = true;
    return facts;
}

namespace {

// The text chunks (tEXt, zTXt, and uncompressed iTXt) before the picture data of a
// PNG file. QImageReader cannot be used for this: it splits keys at the first
// ':' and would read "Thumb::URI" as "Thumb".
QHash<QString, QString> PngTextBeforeData(const QByteArray& data) {
    QHash<QString, QString> text;
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 8 || memcmp(data.constData(), signature, 8) != 0) return text;
    qsizetype pos = 8;
    while (pos + 12 <= data.size()) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + pos);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        const QByteArray type = data.mid(pos + 4, 4);
        if (length > quint32(data.size() - pos - 12)) break;
        if (type == "IDAT" || type == "IEND") break;
        const QByteArray body = data.mid(pos + 8, qsizetype(length));
        const qsizetype nul = body.indexOf('\0');
        if (nul > 0) {
            const QString key = QString::fromLatin1(body.left(nul));
            if (type == "tEXt") {
                text.insert(key, QString::fromLatin1(body.mid(nul + 1)));
            } else if (type == "zTXt" && body.size() > nul + 2 && body[nul + 1] == 0) {
                // zlib stream; qUncompress wants the expected size in front
                QByteArray packed;
                const quint32 expected = 4096;
                packed.append(char(expected >> 24)).append(char(expected >> 16));
                packed.append(char(expected >> 8)).append(char(expected));
                packed.append(body.mid(nul + 2));
                const QByteArray plain = qUncompress(packed);
                if (!plain.isEmpty() && plain.size() <= 64 * 1024) text.insert(key, QString::fromLatin1(plain));
            } else if (type == "iTXt" && body.size() > nul + 2 && body[nul + 1] == 0) {
                // compression flag 0; skip method, language tag and translated key
                qsizetype q = nul + 3;
                for (int field = 0; field < 2 && q >= 0; ++field) {
                    const qsizetype end = body.indexOf('\0', q);
                    q = end < 0 ? -1 : end + 1;
                }
                if (q >= 0) text.insert(key, QString::fromUtf8(body.mid(q)));
            }
        }
        pos += 12 + qsizetype(length);
    }
    return text;
}

} // namespace

namespace {

// The bytes of a cache entry whose recorded source is the file as it is now
// (URI, time and, where recorded, size); empty otherwise.
QByteArray MatchingEntry(const QString& entryFile, const SourceFacts& facts) {
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Thumbnails are small; a huge file here is not one of ours.
    if (file.size() > 32 * 1024 * 1024) return {};
    const QByteArray data = file.readAll();
    const QHash<QString, QString> text = PngTextBeforeData(data);
    if (text.value(QStringLiteral("Thumb::URI")) != facts.uri) return {};
    bool ok = false;
    const qlonglong mtime = text.value(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
    if (!ok || mtime != facts.mtimeSeconds) return {};
    // A rewrite within the same second shows in the size.
    const QString sizeText = text.value(QStringLiteral("Thumb::Size"));
    if (!sizeText.isEmpty() && sizeText.toLongLong() != facts.size) return {};
    return data;
}

// Writes a PNG entry with the source's facts to a private temporary file
// beside the target, then renames it over the target.
bool WriteEntry(const QString& target, const SourceFacts& facts, const QImage& picture) {
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    // The cache and every folder of ours in it are private.
    const QString root = CacheRoot();
    for (QString f = folder; f.startsWith(root); f = QFileInfo(f).absolutePath()) {
        ::chmod(QFile::encodeName(f).constData(), 0700);
        if (f == root) break;
    }
    QImage image = picture;
    image.setText(QStringLiteral("Thumb::URI"), facts.uri);
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(facts.mtimeSeconds));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(facts.size));
    image.setText(QStringLiteral("Software"), QStringLiteral("kavio"));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(1); // fast: thumbnails are written often
        if (!writer.write(image)) return false;
    }
    // Not synced: an entry cut short by a crash is refused when read (its
    // source facts or its pixels do not come out) and made again, and a
    // sync per thumbnail would slow every folder's first showing.
    const QByteArray path = QFile::encodeName(target);
    files::NewFile file;
    if (file.OpenBeside(path, ".kavio-thumb-", ".png") != 0) return false;
    ::fchmod(file.Fd(), 0600);
    return files::WriteAll(file.Fd(), png.constData(), png.size()) == 0 &&
           file.Replace(files::NewFile::Durable::No) == 0;
}

} // namespace

QImage Lookup(const SourceFacts& facts, int sizeClass) {
    if (!facts.ok || sizeClass == 0) return QImage();
    const QByteArray data = MatchingEntry(CacheFileFor(facts.uri, sizeClass), facts);
    if (data.isEmpty()) return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader pngReader(&buffer, "png");
    const QSize declared = pngReader.size();
    if (!declared.isValid() || declared.width() > sizeClass * 2 || declared.height() > sizeClass * 2) return QImage();
    QImage image;
    if (!pngReader.read(&image)) return QImage();
    return image;
}

bool Store(const SourceFacts& facts, const QImage& thumbnail, int sizeClass) {
    if (!facts.ok || thumbnail.isNull() || sizeClass == 0) return false;
    return WriteEntry(CacheFileFor(facts.uri, sizeClass), facts, thumbnail);
}

bool IsKnownFailure(const SourceFacts& facts) {
    return facts.ok && !MatchingEntry(FailureFileFor(facts.uri), facts).isEmpty();
}

bool StoreFailure(const SourceFacts& facts) {
    if (!facts.ok) return false;
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return WriteEntry(FailureFileFor(facts.uri), facts, mark);
}

} // namespace kavio::ThumbnailCache
