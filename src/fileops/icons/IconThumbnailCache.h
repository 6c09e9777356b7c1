// IconThumbnailCache: the thumbnails of one file kept for the icon window's
// preview, which asks IconMaker for a new icon at every slider step. A
// request is answered from a kept thumbnail when one is at least as large as
// the answer (scaled down to it), or when a kept thumbnail already is the
// whole picture; otherwise the file's thumbnail is made and kept. "No
// thumbnail" is kept too. Main thread only; Clear when the file changes.
#pragma once

#include "fileops/icons/IconMaker.h"

#include <QtCore/QSize>
#include <vector>

namespace kavio {

class IconThumbnailCache {
public:
    // Where the thumbnails come from (the file's own by default).
    explicit IconThumbnailCache(IconMaker::ThumbnailSource source = &IconMaker::FileThumbnail);

    Picture Get(const KavioFileRef& file, int width, int height);
    // A source for IconMaker::CreateIconImg that asks this cache.
    IconMaker::ThumbnailSource Source();
    void Clear();
    // How many thumbnails were made (not answered from the cache).
    int Fetches() const { return fetches_; }

private:
    struct Entry {
        QSize bound;
        Picture picture;
    };
    Picture FromKept(QSize bound) const;

    IconMaker::ThumbnailSource source_;
    KavioFileRef file_;
    std::vector<Entry> entries_;
    int fetches_ = 0;
};

} // namespace kavio
