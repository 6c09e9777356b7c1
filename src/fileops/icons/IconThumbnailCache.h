// IconThumbnailCache: the thumbnails of one file kept for the icon window's
// preview, which asks IconMaker for a new icon at every slider step. A
// request is answered from a kept thumbnail when one is at least as large as
// the answer (scaled down to it), or when a kept thumbnail already is the
// whole picture; otherwise the file's thumbnail is made and kept. "No
// thumbnail" is kept too. Main thread only; Clear when the file changes.
//
// Asked on workers (AskOnWorkers: the window's, whose file may lie on a disk
// that does not answer), a thumbnail not kept is made on a thread of its own
// and answered nil meanwhile (Loading); once it came and is kept, the
// window is told, and asks again. A Clear drops the late answers.
#pragma once

#include "fileops/icons/IconMaker.h"
#include "runtime/PictureLater.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <functional>
#include <vector>

namespace kavio {

class IconThumbnailCache {
public:
    // Where the thumbnails come from (the file's own by default).
    explicit IconThumbnailCache(IconMaker::ThumbnailSource source = &IconMaker::FileThumbnail);

    Picture Get(const KavioFileRef& file, int width, int height);
    // From now on the thumbnails are made on workers; `came` runs on the
    // main thread after each one is kept, while `receiver` lives.
    void AskOnWorkers(QObject* receiver, std::function<void()> came);
    // Whether a thumbnail of the file is being made on a worker.
    bool Loading() const { return !coming_.empty(); }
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
    struct Coming {
        QSize bound;
        PictureLaterRef picture;
    };
    Picture FromKept(QSize bound) const;
    Picture FromWorker(const KavioFileRef& file, QSize bound);
    void Keep(QSize bound, Picture picture);

    IconMaker::ThumbnailSource source_;
    QPointer<QObject> receiver_;
    std::function<void()> came_;
    std::vector<Coming> coming_; // held: a late answer comes only while held
    KavioFileRef file_;
    std::vector<Entry> entries_;
    int fetches_ = 0;
};

} // namespace kavio
