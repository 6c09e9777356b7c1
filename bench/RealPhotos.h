// Real photographs for the benchmarks: the photos Debian ships as desktop
// backgrounds (package lomiri-wallpapers-16.04, installed by
// scripts/install-deps.sh), scaled to the size a benchmark asks for and
// written once per process as JPEG (quality 90) or PNG into a temporary
// folder. A generated picture has no camera noise, sharp detail or smooth
// sky, so decoders, filters and encoders run differently on it.
//
// RealPhotoPath answers an empty string when the photos are not installed;
// callers then skip with that reason (RealPhotoMissing). Main thread only.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

namespace kavio::bench {

// The photos, by file name under /usr/share/backgrounds, in the order the
// benchmarks take them (index 0 is the default). KAVIO_BENCH_PHOTOS (names
// separated by commas) gives others in their place, to measure on pictures
// the benchmarks never use.
inline QStringList RealPhotoNames() {
    const QString given = qEnvironmentVariable("KAVIO_BENCH_PHOTOS");
    if (!given.isEmpty()) return given.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return {QStringLiteral("Bridge_by_Sander_Klootwijk.jpg"), QStringLiteral("Dragonfly_by_Bolly.jpg"),
            QStringLiteral("picosdeeuropa_by_Aitzol_Berasategi.jpg"), QStringLiteral("sunset_by_Aitzol_Berasategi.jpg"),
            QStringLiteral("seeding_by_Clements_Engelhardt.jpg")};
}

inline QString RealPhotoMissing() {
    return QStringLiteral("real photos not installed (package lomiri-wallpapers-16.04)");
}

// The photo `index` (modulo the number of photos) scaled (smooth, aspect
// ignored) to width × height, as "jpeg" or "png"; made on first use.
inline QString RealPhotoPath(int width, int height, const QByteArray& format, int index = 0) {
    static QTemporaryDir dir;
    static QHash<QString, QString> made;
    const QStringList names = RealPhotoNames();
    const QString name = names.at(index % names.size());
    const QString key = QStringLiteral("%1-%2x%3.%4").arg(QFileInfo(name).completeBaseName()).arg(width).arg(height)
                            .arg(QString::fromLatin1(format == "jpeg" ? "jpg" : format));
    if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
    QImageReader reader(QStringLiteral("/usr/share/backgrounds/") + name);
    QImageReader::setAllocationLimit(0);
    QImage photo = reader.read();
    if (photo.isNull() || !dir.isValid()) return {};
    photo = photo.convertToFormat(QImage::Format_RGB888)
                .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path = dir.filePath(key);
    QImageWriter writer(path, format);
    if (format == "jpeg") writer.setQuality(90);
    if (!writer.write(photo)) return {};
    made.insert(key, path);
    return path;
}

// The photo `index` at width × height as pixels (read back from its JPEG);
// null when the photos are not installed.
inline QImage RealPhoto(int width, int height, int index = 0) {
    const QString path = RealPhotoPath(width, height, "jpeg", index);
    return path.isEmpty() ? QImage() : QImage(path);
}

} // namespace kavio::bench
