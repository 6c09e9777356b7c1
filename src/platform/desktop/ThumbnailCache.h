// The freedesktop thumbnail cache ($XDG_CACHE_HOME/thumbnails): thumbnails made
// by other programs are reused, and ours are stored where they find them. The
// failure cache (fail/kavio-<version>/) remembers the files we could not
// thumbnail, so that they are not decoded again until they change.
//
// Any thread: every call reads or writes files of its own; a store is a
// private temporary file renamed over the target, so readers never see half
// of one. Nothing raises; failures answer a null image or false.
#pragma once

#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>

namespace kavio::ThumbnailCache {

// The size classes of the cache: 128 "normal", 256 "large", 512 "x-large",
// 1024 "xx-large". Returns the smallest class that holds maxEdge, or 0 when
// the edge is larger than every class (not cached).
int SizeClassFor(int maxEdge);
QString SizeClassFolder(int sizeClass);

// The file URI the cache keys on: "file://" + the absolute path's bytes,
// percent-encoded.
QString UriForPath(const QByteArray& absolutePath);
QString UriForPath(const QString& absolutePath);
// $XDG_CACHE_HOME/thumbnails (or ~/.cache/thumbnails).
QString CacheRoot();
// Where the thumbnail of a URI in a size class lives (MD5 of the URI + ".png").
QString CacheFileFor(const QString& uri, int sizeClass);
// Where the failure entry of a URI lives: fail/kavio-<version>/<MD5>.png,
// the version being the application's ("0" when it has none).
QString FailureFileFor(const QString& uri);

struct SourceFacts {
    QString uri;
    int64_t mtimeSeconds = 0;
    int64_t size = 0;
    bool ok = false;
};
// The facts of a plain file (ok false for anything else or a missing file).
SourceFacts FactsOf(const FolderItem& file);

// A valid cached thumbnail of the file in the size class (Thumb::URI,
// Thumb::MTime and, where the entry has it, Thumb::Size match the file as it
// is now), or a null image.
QImage Lookup(const SourceFacts& facts, int sizeClass);

// Stores a thumbnail (PNG, mode 0600, written to a temporary file and renamed,
// so readers never see half of one). False when it could not be written.
bool Store(const SourceFacts& facts, const QImage& thumbnail, int sizeClass);

// True when our failure cache says the file, as it is now, cannot be
// thumbnailed (same URI, time and size as when it failed).
bool IsKnownFailure(const SourceFacts& facts);
// Records that the file, as it is now, cannot be thumbnailed: a 1 × 1 PNG
// with the file's URI, time and size. False when it could not be written.
bool StoreFailure(const SourceFacts& facts);

} // namespace kavio::ThumbnailCache
