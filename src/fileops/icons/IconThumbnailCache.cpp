/*
 * Answers thumbnail requests for one file from a few kept pictures and has a new one made when
 * none of them will do. Get drops everything when another file is asked for, then tries FromKept,
 * then makes the picture itself or, once AskOnWorkers has named a receiver, leaves it to
 * FromWorker. The first entry stays as long as the file does, since an empty one there answers
 * every further request for that file.
 */
#include "fileops/icons/IconThumbnailCache.h"

#include "core/threads/PictureFromWorker.h"

#include <QtGui/QImage>
#include <algorithm>

namespace kavio {

namespace {
// The first thumbnail and the last few others.
constexpr size_t kKept = 4;
} // namespace

IconThumbnailCache::IconThumbnailCache(IconMaker::ThumbnailSource source) : source_(std::move(source)) {}

void IconThumbnailCache::Clear() {
    entries_.clear();
    coming_.clear();
    file_.reset();
}

void IconThumbnailCache::AskOnWorkers(QObject* receiver, std::function<void()> came) {
    receiver_ = receiver;
    came_ = std::move(came);
}

IconMaker::ThumbnailSource IconThumbnailCache::Source() {
    // The function holds this cache by address, so it must not be called after the cache is gone.
    return [this](const KavioFileRef& file, int width, int height) { return Get(file, width, height); };
}

Picture IconThumbnailCache::FromKept(QSize bound) const {
    for (const Entry& e : entries_) {
        if (e.bound == bound) return e.picture;
    }
    for (const Entry& e : entries_) {
        if (!e.picture) continue;
        const QSize own = e.picture->Image().size();
        const QSize wanted = own.scaled(bound, Qt::KeepAspectRatio);
        // Smaller than its bound both ways: the picture's own size.
        const bool whole = own.width() < e.bound.width() && own.height() < e.bound.height();
        // A 100 x 80 picture made for 512 x 512 is all there is, so a request for 300 x 300 gets
        // it unscaled.
        if (whole && wanted.width() >= own.width() && wanted.height() >= own.height()) return e.picture;
        // A 400 x 300 picture asked for 200 x 200 is scaled down to 200 x 150; a kept picture is
        // not enlarged.
        if (own.width() >= wanted.width() && own.height() >= wanted.height() && !wanted.isEmpty()) {
            if (own == wanted) return e.picture;
            return PictureObject::FromImage(
                e.picture->Image().scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    return nullptr;
}

Picture IconThumbnailCache::Get(const KavioFileRef& file, int width, int height) {
    if (file != file_) {
        Clear();
        file_ = file;
    }
    const QSize bound(width, height);
    if (!entries_.empty()) {
        // No first thumbnail: there is none at any size.
        if (!entries_.front().picture) return nullptr;
        if (Picture kept = FromKept(bound)) return kept;
    }
    if (receiver_) return FromWorker(file, bound);
    ++fetches_;
    Picture made = source_ ? source_(file, width, height) : nullptr;
    Keep(bound, made);
    return made;
}

void IconThumbnailCache::Keep(QSize bound, Picture picture) {
    // Erases the second entry, the oldest after the first, because Get reads front() to learn
    // whether the file has a thumbnail.
    if (entries_.size() >= kKept) entries_.erase(entries_.begin() + 1);
    entries_.push_back({bound, std::move(picture)});
}

Picture IconThumbnailCache::FromWorker(const KavioFileRef& file, QSize bound) {
    for (const Coming& c : coming_)
        if (c.bound == bound) return nullptr; // on its way
    ++fetches_;
    // The worker gets copies of the source, file and bound, so it touches no member of the cache.
    PictureLaterRef later = PictureFromWorker(QStringLiteral("IconThumbnailCache"),
                                              [source = source_, file, bound]() -> Picture {
                                                  return source ? source(file, bound.width(), bound.height()) : nullptr;
                                              });
    coming_.push_back({bound, later});
    later->WhenCame(receiver_, [this, bound](const Picture& picture) {
        // Order matters: when came_ runs, the picture is kept and its bound no longer counts as on
        // its way, so a repeated request can be answered.
        coming_.erase(std::remove_if(coming_.begin(), coming_.end(), [&](const Coming& c) { return c.bound == bound; }),
                      coming_.end());
        Keep(bound, picture);
        if (came_) came_();
    });
    return nullptr;
}

} // namespace kavio
