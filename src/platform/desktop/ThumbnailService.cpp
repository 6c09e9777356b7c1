#include "platform/desktop/ThumbnailService.h"

#include "platform/desktop/ThumbnailCache.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>
#include <exiv2/exiv2.hpp>
#include <algorithm>
#include <memory>

namespace kavio {

namespace {

QSize FitInside(QSize size, int maxEdge) {
    if (size.width() <= maxEdge && size.height() <= maxEdge) return size;
    return size.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage ScaleToFit(const QImage& image, int maxEdge) {
    if (image.isNull()) return image;
    const QSize target = FitInside(image.size(), maxEdge);
    if (target == image.size()) return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void MuteExiv2() {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// The embedded preview of a camera file, when one is large enough and shows
// the whole picture; upright. Null otherwise.
QImage EmbeddedPreview(const QString& path, int maxEdge, int* orientationOut) {
    MuteExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (!image.get()) return QImage();
        image->readMetadata();
        int orientation = 1;
        const Exiv2::ExifData& exif = image->exifData();
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0) orientation = int(it->toLong());
        *orientationOut = orientation;

        const double fullW = image->pixelWidth(), fullH = image->pixelHeight();
        Exiv2::PreviewManager previews(*image);
        Exiv2::PreviewPropertiesList list = previews.getPreviewProperties();
        // The smallest preview whose longer side reaches maxEdge and whose
        // shape matches the picture (no letterboxed previews).
        const Exiv2::PreviewProperties* best = nullptr;
        for (const auto& p : list) {
            if (std::max(p.width_, p.height_) < uint32_t(maxEdge)) continue;
            if (fullW > 0 && fullH > 0 && p.height_ > 0) {
                const double a = fullW / fullH, b = double(p.width_) / double(p.height_);
                if (std::abs(a - b) / a > 0.02) continue;
            }
            if (!best || p.width_ * p.height_ < best->width_ * best->height_) best = &p;
        }
        if (!best) return QImage();
        Exiv2::PreviewImage preview = previews.getPreviewImage(*best);
        QImage decoded;
        if (!decoded.loadFromData(preview.pData(), int(preview.size()))) return QImage();
        return ApplyExifOrientation(decoded, orientation);
    } catch (const std::exception&) {
        return QImage();
    }
}

QImage ScaledDecode(const QString& path, int maxEdge) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        QImage image;
        if (!reader.read(&image)) return QImage();
        return ScaleToFit(image, maxEdge);
    }
    // Decoders that can scale while reading (JPEG's DCT scaling) do the heavy
    // part; a final smooth pass gives the exact size.
    const QSize target = FitInside(declared, maxEdge);
    if (target != declared && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // Ask for about twice the target and let the smooth pass finish, so
        // the fast decoder scaling does not show.
        const QSize coarse = FitInside(declared, maxEdge * 2);
        reader.setScaledSize(coarse);
    }
    QImage image;
    if (!reader.read(&image)) return QImage();
    return ScaleToFit(image, maxEdge);
}

} // namespace

QImage ApplyExifOrientation(const QImage& image, int orientation) {
    if (image.isNull()) return image;
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.transformed(QTransform().rotate(180));
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8: return image.transformed(QTransform().rotate(-90));
    default: return image;
    }
}

QImage MakeThumbnailImage(const QString& path, int maxEdge) {
    if (maxEdge < 1) return QImage();
    int orientation = 1;
    QImage preview = EmbeddedPreview(path, maxEdge, &orientation);
    if (!preview.isNull()) return ScaleToFit(preview, maxEdge);
    return ScaledDecode(path, maxEdge);
}

// --- ThumbnailService ---

ThumbnailService::ThumbnailService() : ThumbnailService(Options{}) {}

ThumbnailService::ThumbnailService(Options options) : options_(options) {
    int n = options_.threads;
    if (n <= 0) n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    threads_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
}

ThumbnailService::~ThumbnailService() { Shutdown(); }

ThumbnailService& ThumbnailService::Shared() {
    static ThumbnailService service;
    return service;
}

int64_t ThumbnailService::Request(const QString& path, int maxEdge, Callback callback) {
    int64_t id;
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        if (stopping_ || queue_.size() >= options_.maxQueued) {
            refused = true;
        } else {
            queue_.push_back(Job{id, path, maxEdge, std::move(callback)});
        }
    }
    if (refused) {
        if (callback) callback(id, QImage());
        return id;
    }
    wake_.notify_one();
    return id;
}

bool ThumbnailService::Cancel(int64_t requestId) {
    Callback callback;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.id == requestId; });
        if (it == queue_.end()) return false;
        callback = std::move(it->callback);
        queue_.erase(it);
    }
    if (callback) callback(requestId, QImage());
    return true;
}

QImage ThumbnailService::Make(const QString& path, int maxEdge, int timeoutMs) {
    struct Result {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QImage image;
    };
    auto result = std::make_shared<Result>();
    const int64_t id = Request(path, maxEdge, [result](int64_t, const QImage& image) {
        std::lock_guard lock(result->mutex);
        result->image = image;
        result->finished = true;
        result->done.notify_all();
    });
    std::unique_lock lock(result->mutex);
    if (!result->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return result->finished; })) {
        lock.unlock();
        Cancel(id);
        return QImage();
    }
    return result->image;
}

QImage ThumbnailService::MakeNow(const QString& path, int maxEdge) const {
    if (maxEdge < 1) return QImage();
    const int sizeClass = options_.useCache ? ThumbnailCache::SizeClassFor(maxEdge) : 0;
    ThumbnailCache::SourceFacts facts;
    if (sizeClass) {
        facts = ThumbnailCache::FactsOf(path);
        if (!facts.ok) return QImage();
        // Never thumbnail the cache's own files into the cache.
        if (!path.startsWith(ThumbnailCache::CacheRoot() + '/')) {
            const QImage cached = ThumbnailCache::Lookup(facts, sizeClass);
            if (!cached.isNull()) return ScaleToFit(cached, maxEdge);
        } else {
            facts.ok = false;
        }
    }
    if (!sizeClass) return MakeThumbnailImage(path, maxEdge);
    // Make it at the class size so that every later request of the class,
    // ours or another program's, is served from the cache.
    const QImage made = MakeThumbnailImage(path, sizeClass);
    if (made.isNull()) return made;
    if (facts.ok) ThumbnailCache::Store(facts, made, sizeClass);
    return ScaleToFit(made, maxEdge);
}

void ThumbnailService::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        QImage image;
        try {
            image = MakeNow(job.path, job.maxEdge);
        } catch (...) {
            image = QImage();
        }
        if (job.callback) {
            try {
                job.callback(job.id, image);
            } catch (...) {
                // A callback must not take the pool thread down.
            }
        }
    }
}

void ThumbnailService::Shutdown() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    for (Job& job : dropped) {
        if (job.callback) job.callback(job.id, QImage());
    }
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
    threads_.clear();
}

size_t ThumbnailService::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace kavio
