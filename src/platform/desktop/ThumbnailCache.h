// The freedesktop thumbnail cache ($XDG_CACHE_HOME/thumbnails): thumbnails made
// by other programs are reused, and ours are stored where they find them.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

namespace kavio::ThumbnailCache {

// The size classes of the cache: 128 "normal", 256 "large", 512 "x-large",
// 1024 "xx-large". Returns the smallest class that holds maxEdge, or 0 when
// the edge is larger than every class (not cached).
int SizeClassFor(int maxEdge);
QString SizeClassFolder(int sizeClass);

// The file URI the cache keys on: "file://" + the absolute path, percent-encoded.
QString UriForPath(const QString& absolutePath);
// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails).
QString CacheRoot();
// Where the thumbnail of a URI in a size class lives (MD5 of the URI + ".png").
QString CacheFileFor(const QString& uri, int sizeClass);

struct SourceFacts {
    QString uri;
    int64_t mtimeSeconds = 0;
    int64_t size = 0;
    bool ok = false;
};
SourceFacts FactsOf(const QString& absolutePath);

// A valid cached thumbnail of the file in the size class (Thumb::URI and
// Thumb::MTime match the file as it is now), or a null image.
QImage Lookup(const SourceFacts& facts, int sizeClass);

// Stores a thumbnail (PNG, mode 0600, written to a temporary file and renamed,
// so readers never see half of one). False when it could not be written.
bool Store(const SourceFacts& facts, const QImage& thumbnail, int sizeClass);

} // namespace kavio::ThumbnailCache
