/*
 * Reads an item's facts and its icon in steps, checking a stop flag between them and turning
 * exceptions into result values. Read fills one Facts from the cheap checks on to the image
 * properties, and ReadIcon tries a thumbnail before falling back to desktop facts.
 */
#include "fileinfo/FileInfoRead.h"

#include "fileinfo/FileInfoProps.h"
#include "platform/desktop/ThumbnailService.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/BasicFileInfoExtension.h"

#include <QtGui/QPainter>

namespace kavio::FileInfoRead {

Facts Read(const KavioFileRef& file, const FolderItem& item, const std::atomic<bool>& stop) {
    Facts facts;
    const auto stopped = [&stop] { return stop.load(std::memory_order_acquire); };
    try {
        facts.item = file ? file->GetFolderItem() : item;
        facts.exists = !BasicFileInfo::CheckBasicalFileErr(facts.item);
        // A missing item returns with `failed` unset and `reached` at kNone, which sets it apart
        // from a step that raised.
        if (!facts.exists || stopped()) return facts;
        facts.extensionVisible = BasicFileInfo::FInfo_GetExtensionVisible(facts.item);
        facts.alias = facts.item.IsAlias();
        facts.permissions = Refusals::FactsNow(facts.item);
        // Set only once the whole step is done: if the permissions raise, `reached` stays at kNone
        // although `item` and `exists` are already filled.
        facts.reached = Step::kItem;
        if (stopped()) return facts;
        facts.comment = BasicFileInfo::FInfo_GetFileComment(facts.item);
        facts.reached = Step::kComment;
        if (stopped()) return facts;
        facts.metadata = FileInfoProps::MetadataOf(facts.item);
        facts.reached = Step::kMetadata;
        if (stopped()) return facts;
        facts.imageProperties = FileInfoProps::ImagePropertiesOf(facts.item);
        facts.reached = Step::kImageProperties;
    } catch (...) {
        // What earlier steps stored is kept and returned with the flag.
        facts.failed = true;
    }
    return facts;
}

Icon ReadIcon(const FolderItem& item, const std::atomic<bool>& stop) {
    Icon icon;
    try {
        // Links are followed, so a link to a plain file gets a thumbnail, while a folder goes on
        // to the desktop facts.
        if (item.Stat(StatLinks::Follow).isRegular) {
            const QImage made = ThumbnailService::Shared().MakeNow(item, kIconSide);
            if (!made.isNull()) {
                // Centred in the square, scaled down to fit it, never enlarged.
                icon.thumbnail = PictureObject::CreateWithAlpha(kIconSide, kIconSide);
                // A 256x128 image becomes 64x32, drawn at (0, 16); a 16x16 one would scale to
                // 64x64, is bounded back to 16x16 and drawn at (24, 24).
                const QSize size = made.size().boundedTo(made.size().scaled(kIconSide, kIconSide, Qt::KeepAspectRatio));
                QPainter g(&icon.thumbnail->Image());
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.drawImage(QRectF((kIconSide - size.width()) / 2.0, (kIconSide - size.height()) / 2.0, size.width(),
                                   size.height()),
                            made, QRectF(made.rect()));
            }
        }
        // Also reached when no thumbnail could be made. The flag is first looked at here, so a
        // thumbnail under way is not interrupted.
        if (!icon.thumbnail && !stop.load(std::memory_order_acquire))
            icon.desktop = CocoaLibMod::NSWorkSpace::sharedWorkspace().iconFactsForFile(item);
    } catch (...) {
        // No thumbnail and no facts: the desktop's generic icon.
        icon = Icon();
    }
    return icon;
}

} // namespace kavio::FileInfoRead
