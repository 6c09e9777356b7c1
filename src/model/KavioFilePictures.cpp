// KavioFile's pictures: the desktop icon, the cached preview, thumbnails of
// any size, drawing icons and thumbnails into a painter, and the full picture
// scaled to a size.
#include "model/KavioFile.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/util/MacSysInfoMng.h"
#include "model/FileIconImages.h"
#include "model/previews/KavioGCDMng.h"
#include "model/previews/PreviewSettings.h"
#include "platform/imaging/PictureFactory.h"
#include "platform/desktop/ThumbnailService.h"
#include "platform/files/AliasMng.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/Clock.h"

#include <QtGui/QPainter>
#include <cmath>
#include <sys/stat.h>

namespace kavio {

namespace {

const QString kKavioFilePicturesSender = QStringLiteral("KavioFile");
// No preview is made larger than this, whatever a cell and a scale give.
constexpr double kMaxPreviewEdge = 16384;

// Null images and images that already fit come back unchanged, so nothing is enlarged. Otherwise
// the sides keep their ratio: 400 × 300 into 100 × 100 gives 100 × 75.
QImage FitInto(const QImage& image, int width, int height) {
    if (image.isNull() || (image.width() <= width && image.height() <= height)) return image;
    return image.scaled(QSize(std::max(width, 1), std::max(height, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Draws an image centred in a width × height area, scaled down to fit it,
// never enlarged.
void DrawFitted(QPainter& g, const QImage& image, int width, int height) {
    // The scaled size keeps the ratio, so both of its sides are larger or both smaller than the
    // image's, and boundedTo picks one of the two sizes whole. For a 100 × 100 area, 200 × 100
    // becomes 100 × 50, while 50 × 20 would scale to 100 × 40 and so stays 50 × 20.
    const QSize size = image.size().boundedTo(image.size().scaled(width, height, Qt::KeepAspectRatio));
    const QRectF target((width - size.width()) / 2.0, (height - size.height()) / 2.0, size.width(), size.height());
    g.drawImage(target, image, QRectF(image.rect()));
}

QString ErrorText(const std::exception& e) { return ErrMng::MessageOf(e); }

} // namespace

// Rounds the shared IconSize down to a multiple of 8 and writes it back, so later readers see the
// rounded value: 37 becomes 32, and anything below 16 becomes 12.
int KavioFile::RoundedIconSize() {
    const int requested = IconSize.load();
    int size = requested >= 16 ? (requested / 8) * 8 : 12;
    if (size < 12) size = 12;
    IconSize.store(size);
    return size;
}

// The edge is the cell's picture edge times the scale, cut to a whole number: 125 at 1.5 gives
// 187. The view is copied under the lock and asked outside it.
int KavioFile::PreviewEdge(double scale) {
    KavioFileViewRef view;
    {
        std::lock_guard lock(mutex_);
        view = view_;
    }
    const double edge = view ? std::trunc(double(view->ImgSize()) * scale) : 0.0;
    // Written as a negated test so that a NaN from the scale lands here too, along with a file
    // without a view and a cell whose size is still 0.
    if (!(edge >= 1)) return 256;
    // The cap comes before the conversion, because a double beyond the range of int has no defined
    // result.
    return int(std::min(edge, kMaxPreviewEdge));
}

// --- icons

Picture KavioFile::Icon(bool create) { return IconByNSWorkspace(create); }

// With create false this is a lookup: the cached icon, the placeholder for a missing file, or
// null. With create true a failure still yields a picture where one can be made.
Picture KavioFile::IconByNSWorkspace(bool create) {
    Picture picture;
    try {
        const int size = RoundedIconSize();
        uint64_t generation;
        {
            std::lock_guard lock(mutex_);
            // A cached icon counts only at the present size, so a changed IconSize leads to a new
            // drawing. The generation is noted under the same lock, before the slow work, and goes
            // to StoreIfCurrent with the result.
            if (picIcon_ && picIcon_->Width() == size) return picIcon_;
            generation = generation_;
        }
        // The placeholder is returned without being cached, so a file that turns up later gets its
        // real icon at the next call.
        if (!ExistsAsSeenHere()) {
            Picture placeholder = PictureObject::CreateWithAlpha(size, size);
            QPainter g(&placeholder->Image());
            DrawPicNotFound(g, QRectF(0, 0, size, size));
            return placeholder;
        }
        if (!create) return nullptr;
        picture = PictureObject::CreateWithAlpha(size, size);
        bool drawn = true;
        {
            // The painter lives in its own block so that it has finished with the image before the
            // picture is stored and shared.
            QPainter g(&picture->Image());
            if (MainThreadCallbackExecutor::IsMainThread()) {
                // Drawn from the facts known now; dropped when a worker's come.
                g.drawImage(QRect(0, 0, size, size),
                            CocoaLibMod::NSWorkSpace::sharedWorkspace().iconImageFromFacts(KnownIconFacts(), size));
            } else if (const FolderItem item = GetFolderItem(); !item.IsNull() && item.Exists()) {
                const QImage icon = FileIconImages::IconImage(item, size);
                if (icon.isNull()) {
                    drawn = false; // the main thread did not answer: try again next time
                } else {
                    g.drawImage(QRect(0, 0, size, size), icon);
                }
            } else {
                DrawPicNotFound(g, QRectF(0, 0, size, size));
            }
        }
        if (drawn) StoreIfCurrent(&KavioFile::picIcon_, picture, generation);
        return picture;
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("KavioFile.IconByNSWorkspace"), QStringLiteral("Failed to get Icon") + ErrorText(e));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("KavioFile.IconByNSWorkspace"), QStringLiteral("Failed to get Icon"));
    }
    // After an exception, a picture already created is returned as far as it was drawn, uncached
    // by this path. Failing that, the caller gets a 1 × 1 picture, and null if even that cannot be
    // made.
    if (picture) return picture;
    try {
        return PictureObject::Create(1, 1, 32);
    } catch (...) {
        ErrMng::LogCaught(QStringLiteral("KavioFile.IconByNSWorkspace"), QStringLiteral("Failed to get Icon"));
        return nullptr;
    }
}

// Answers at once, without waiting for the disk: with the facts a worker has read, or else with a
// provisional answer from the known item and its kind, while a worker looks up the rest.
CocoaLibMod::NSWorkSpace::IconFacts KavioFile::KnownIconFacts() {
    FolderItem item;
    ItemPermissions::Facts kind;
    uint64_t generation;
    bool start;
    {
        std::lock_guard lock(mutex_);
        if (iconFacts_) return *iconFacts_;
        item = target_;
        kind = permissions_;
        generation = generation_;
        // The flag is tested and raised under one lock, so two callers arriving together start one
        // worker between them; the other gets the provisional facts.
        start = !iconLookPending_;
        iconLookPending_ = true;
    }
    if (start && !item.IsNull()) {
        std::weak_ptr<KavioFile> self = std::static_pointer_cast<KavioFile>(shared_from_this());
        // Read once, so that the icon, the target and the answer posted back all follow the same
        // setting even if it changes meanwhile.
        const bool resolve = ShouldResolveAlias.load();
        // The worker holds the item's path only: the file object is let go
        // on the main thread, whatever the disk does.
        StartDetachedBackgroundThread("kavio-icon", [self, item, resolve, generation] {
            FolderItem shown = item;
            if (resolve && shown.IsAlias()) shown = AliasMng::ResolveAliasFile(shown, false);
            auto facts = std::make_shared<const CocoaLibMod::NSWorkSpace::IconFacts>(
                CocoaLibMod::NSWorkSpace::sharedWorkspace().iconFactsForFile(shown));
            // The target found here serves the main thread's commands too.
            const FolderItem target = resolve ? KavioFile::TargetOf(item) : FolderItem();
            MainThreadCallbackExecutor::Post([self, facts, generation, resolve, target] {
                const std::shared_ptr<KavioFile> file = self.lock();
                if (!file) return;
                std::lock_guard lock(file->mutex_);
                // Lowered before the generation is compared: an answer that came too late is
                // dropped, but the next call can still start a new look.
                file->iconLookPending_ = false;
                if (generation != file->generation_) return;
                if (resolve) {
                    file->resolvedKnown_ = true;
                    file->resolvedSeen_ = target;
                }
                // The icon drawn from the facts known before goes when the
                // facts read tell another.
                const desktop::IconFacts known = desktop::IconFactsOfKnown(
                    file->target_, file->permissions_.folder, file->permissions_.link);
                // With the cached icon gone, the next IconByNSWorkspace draws again, this time
                // from the facts stored below. If the provisional facts were right, the icon
                // stays.
                if (!facts->custom.isNull() || facts->theme != known) file->picIcon_.reset();
                file->iconFacts_ = facts;
            });
        });
    }
    // No custom image is known yet, so the empty QImage leaves the choice to the theme facts for a
    // folder, a link or a file.
    return {QImage(), desktop::IconFactsOfKnown(item, kind.folder, kind.link)};
}

// The icon is a square with the width as its edge; the height is ignored. A width below 1 stands
// for the shared icon size.
void KavioFile::PlotIcon(QPainter& g, int x, int y, int width, int /*height*/, int rotation) {
    try {
        if (width < 1) width = RoundedIconSize();
        const QRect target(x, y, width, width);
        // The main thread draws what is known (a disk that does not answer
        // must not hold it); other threads ask.
        const bool main = MainThreadCallbackExecutor::IsMainThread();
        if (!ExistsAsSeenHere()) {
            DrawPicNotFound(g, QRectF(target));
            return;
        }
        const QImage icon = main ? CocoaLibMod::NSWorkSpace::sharedWorkspace().iconImageFromFacts(KnownIconFacts(), width)
                                 : FileIconImages::IconImage(GetFolderItem(), width);
        if (icon.isNull()) return;
        // The rotation must not outlast this call: PreviewFolder draws several items through the
        // same painter, each with its own turn.
        g.save();
        if (rotation != 0 && g.device()) {
            // Clockwise about the centre of the whole surface, not the icon's.
            const double cx = g.device()->width() * 0.5, cy = g.device()->height() * 0.5;
            // Painter transforms apply to a point in reverse order: it is moved so that the centre
            // lies at the origin, turned, and moved back.
            g.translate(cx, cy);
            g.rotate(rotation);
            g.translate(-cx, -cy);
        }
        g.drawImage(target, icon);
        g.restore();
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("KavioFile.PlotIcon"), QStringLiteral("Failed to Plot Icon") + ErrorText(e));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("KavioFile.PlotIcon"), QStringLiteral("Failed to Plot Icon"));
    }
}

// --- thumbnails

QImage KavioFile::GetQLThumbRef(int width, int height) {
    try {
        if (width < 1 || height < 1) return QImage();
        const FolderItem item = GetFolderItem();
        if (item.IsNull()) return QImage();
        const Signature facts = SignatureOf(item);
        // Only plain files have thumbnails; folders and devices show icons.
        if (!facts.valid || facts.mode != S_IFREG) return QImage();
        // The library is used when all four conditions hold. The main thread is kept off it, as
        // are files below the minimum size; these go to ThumbnailService instead.
        const bool library = KavioFolderMng::LoadPreviewWithGCD() && MacSysInfoMng::MacSys_IsOS10_6After() &&
                             facts.length >= KavioFolderMng::LoadPreviewWithGCDMinSize() &&
                             !MainThreadCallbackExecutor::IsMainThread();
        QImage image;
        if (library) {
            LogMng::AddToLog(kKavioFilePicturesSender, QStringLiteral("GCD start"));
            const double start = Clock::Microseconds();
            image = KavioGCDMng::KavioGCDFire(item, width, height);
            const double elapsed = Clock::Microseconds() - start;
            // Rounding to whole microseconds first leaves at most three decimals: 12345.6 is
            // logged as 12.346ms.
            LogMng::AddToLog(kKavioFilePicturesSender, QStringLiteral("GCD end : ") + QString::number(std::round(elapsed) / 1000.0) +
                                          QStringLiteral("ms"));
        } else {
            // The service takes one edge, so it gets the longer side, and FitInto brings the
            // result into the box: asked for 200 × 100, a 200 × 200 thumbnail ends as 100 × 100.
            image = ThumbnailService::Shared().MakeNow(item, std::max(width, height));
        }
        if (image.isNull()) {
            LogMng::AddToLog(kKavioFilePicturesSender, QStringLiteral("no thumbnail: ") + item.NativePath() + QStringLiteral(": ") +
                                          (library ? QStringLiteral("the thumbnail library made none in time")
                                                   : QStringLiteral("no picture that can be read")));
        }
        return FitInto(image, width, height);
    } catch (...) {
        // The message uses the last known path, since asking for the item again could fail just as
        // the work above did.
        ErrMng::LogCaught(kKavioFilePicturesSender, QStringLiteral("no thumbnail: ") + LastKnownItem().NativePath());
        return QImage();
    }
}

// With fit, the picture measures exactly width × height, with transparent margins around the
// thumbnail; without it, the picture has the thumbnail's own size.
Picture KavioFile::GetQLThumbnail(int width, int height, bool fit) {
    try {
        const QImage image = GetQLThumbRef(width, height);
        if (image.isNull()) return nullptr;
        if (!fit) return PictureObject::FromImage(image);
        Picture picture = PictureObject::CreateWithAlpha(width, height);
        QPainter g(&picture->Image());
        DrawFitted(g, image, width, height);
        return picture;
    } catch (...) {
        ErrMng::LogCaught(kKavioFilePicturesSender, QStringLiteral("GetQLThumbnail"));
        return nullptr;
    }
}

// Serves the cached preview or makes a square one of PreviewEdge's size. With checkSize false a
// cached preview of any size will do.
Picture KavioFile::Preview(bool checkSize, bool allowIcon, double scale) {
    try {
        if (!Exists()) {
            std::lock_guard lock(mutex_);
            picPreview_.reset();
            return KavioFilePicNotFound();
        }
        const int size = PreviewEdge(scale);
        Picture cached;
        uint64_t generation;
        {
            std::lock_guard lock(mutex_);
            cached = picPreview_;
            generation = generation_;
        }
        if (!cached || (checkSize && std::max(cached->Width(), cached->Height()) != size)) {
            // Made outside the lock, so other threads can read the old preview meanwhile. A null
            // result is stored as well, and then replaces a preview of another size.
            cached = GetQLThumbnail(size, size, true);
            std::lock_guard lock(mutex_);
            if (generation == generation_) picPreview_ = cached;
        }
        if (cached) return cached;
        // The icon stands in for this call and is not stored as the preview, so a later call tries
        // for a thumbnail again.
        return allowIcon ? Icon(true) : nullptr;
    } catch (...) {
        ErrMng::LogError(kKavioFilePicturesSender, QStringLiteral("Err@Preview"));
        return nullptr;
    }
}

Picture KavioFile::LastKnownPreview() const {
    std::lock_guard lock(mutex_);
    return picPreview_;
}

// Bypasses the cache: picPreview_ is neither read nor replaced, so odd sizes can be asked for
// without disturbing it.
Picture KavioFile::Preview(int width, int height, bool fit) { return GetQLThumbnail(width, height, fit); }

bool KavioFile::IsPreviewLoaded() const {
    std::lock_guard lock(mutex_);
    return picPreview_ != nullptr;
}

bool KavioFile::IsPreviewLoaded(int width, int height, bool atLeast) const {
    std::lock_guard lock(mutex_);
    if (!picPreview_) return false;
    // With 300 × 300 cached, a request for 256 × 256 is met here but fails the exact comparison
    // below.
    if (atLeast) return picPreview_->Width() >= width && picPreview_->Height() >= height;
    return picPreview_->Width() == width && picPreview_->Height() == height;
}

void KavioFile::PlotPreview(QPainter& g, int width, int height) {
    try {
        const QImage image = GetQLThumbRef(width, height);
        if (image.isNull() || !g.device()) return;
        // The width and height given choose the thumbnail's size; its place comes from the
        // surface. A 256 × 256 thumbnail on a 400 × 400 surface gets margins of 72.
        DrawFitted(g, image, g.device()->width(), g.device()->height());
    } catch (...) {
        ErrMng::LogCaught(kKavioFilePicturesSender, QStringLiteral("PlotPreview")); // nothing drawn
    }
}

// --- the full picture

Picture KavioFile::Img(int size) {
    const FolderItem item = GetFolderItem();
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        // The cache is matched by the longer side, which is the side the scaling below brings to
        // the requested size.
        if (picImg_ && std::max(picImg_->Width(), picImg_->Height()) == size) return picImg_;
        generation = generation_;
    }
    if (item.IsNull() || !item.Exists()) return nullptr;
    {
        std::lock_guard lock(mutex_);
        // An earlier decoding failure is remembered, so a broken picture is not read again at
        // every call.
        if (notOpenableAsPicture_) return nullptr;
    }
    if (!BasicFileInfo::FInfo_IsImageFile(item)) return nullptr;
    {
        std::lock_guard lock(mutex_);
        // The picture of another size goes before decoding, so a failure below leaves none cached.
        // If the file has changed since, the newer state is left alone.
        if (generation == generation_) picImg_.reset();
    }
    // Decoded at the size needed (a JPEG is scaled while it is read); only a
    // picture smaller than the size is decoded whole and enlarged. Read by
    // the bytes of the path: a name that is no UTF-8 opens too.
    imaging::DecodedImage decoded = imaging::DecodeFirstImage(item, size >= 1 ? QSize(size, size) : QSize());
    if (decoded.tooLarge) {
        // The picture factory's refusal reaches the caller, as for a full open.
        OSLib::OpenAsPictureByCoreGraphics(item);
        // If the call above returns instead of throwing, the emptied image leads into the failure
        // branch below.
        decoded.image = QImage();
    }
    if (decoded.image.isNull()) {
        std::lock_guard lock(mutex_);
        if (generation == generation_) notOpenableAsPicture_ = true;
        return nullptr;
    }
    const int orientation = imaging::ReadOrientation(item);
    // Proportions come from the size stored in the file, as the decoded image may already be
    // scaled down; the decoded size serves when no stored one is known.
    const QSize full = imaging::OrientedSize(decoded.storedSize.isValid() ? decoded.storedSize : decoded.image.size(),
                                             orientation);
    const QImage upright = imaging::ApplyOrientation(decoded.image, orientation);
    // Stored at 1000 × 667 and asked for 500, the factor is 0.5, giving 500 × 333.5 and a picture
    // of 500 × 334. A smaller original gets a factor above 1 and is enlarged.
    const double factor = double(size) / double(std::max(full.width(), full.height()));
    const double w = full.width() * factor, h = full.height() * factor;
    Picture result = imaging::NewPicture(int64_t(w + 0.5), int64_t(h + 0.5), 32, 1, 1);
    {
        QPainter g(&result->Image());
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(QRectF(0, 0, w, h), upright, QRectF(upright.rect()));
    }
    StoreIfCurrent(&KavioFile::picImg_, result, generation);
    return result;
}

} // namespace kavio
