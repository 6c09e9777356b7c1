#include "model/kinds/KavioComputerFolder.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "model/FileIconImages.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>

namespace kavio {

namespace {

// A monitor on a stand, for when the shipped picture cannot be read.
void DrawComputer(QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x5b, 0x63), 4));
    p.setBrush(QColor(0xd8, 0xdc, 0xe1));
    p.drawRoundedRect(QRectF(12, 18, 104, 74), 8, 8);
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(22, 28, 84, 54));
    p.setBrush(QColor(0x55, 0x5b, 0x63));
    p.drawRect(QRectF(56, 92, 16, 14));
    p.drawRoundedRect(QRectF(34, 104, 60, 8), 3, 3);
}

} // namespace

Picture KavioFilePicComputer() {
    static const Picture picture =
        PictureObject::FromImage(FileIconImages::ShippedPicture(QStringLiteral("KavioFilePicComputer.png"), DrawComputer));
    return picture;
}

FolderItem KavioComputerFolder::AnchorItem() { return FolderItem(QStringLiteral("/Volumes")); }

FolderItem KavioComputerFolder::HomeItem() {
    const FolderItem volumes = AnchorItem().ResolveAlias();
    if (!BasicFileInfo::CheckBasicalFileErr(volumes)) return volumes;
    const FolderItem boot(QStringLiteral("/"));
    if (BasicFileInfo::CheckBasicalFileErr(boot)) throw NilObjectException(QStringLiteral("KavioComputerFolder: no boot volume"));
    return boot;
}

KavioComputerFolder::KavioComputerFolder(const KavioFolderLoader* loader)
    : KavioFolder(HomeItem(), std::make_shared<KavioComputerFolderLoader>(loader), false) {}

KavioComputerFolderRef KavioComputerFolder::New(const KavioFolderLoader* loader) {
    return Make<KavioComputerFolder>(loader);
}

QString KavioComputerFolder::DisplayName() const { return MC::Computer(); }

bool KavioComputerFolder::IsChild(const KavioFile& file) const {
    try {
        const FolderItem item = file.TrueFolderItem();
        if (item.IsNull()) return false;
        return VolumeMng::Volumes().contains(item);
    } catch (...) {
        ErrMng::LogCaught(QStringLiteral("KavioComputerFolder"), QStringLiteral("IsChild"));
        return false;
    }
}

int KavioComputerFolder::MoveFInto(const QList<FolderItem>& items) {
    (void)items;
    return 3;
}

void KavioComputerFolder::InitWithArchive(const QByteArray& archive) {
    const FolderItem own = TrueFolderItem();
    const FolderItem archived = archive.isEmpty() ? FolderItem() : FolderItem::FromNativeBytes(archive);
    if (BasicFileInfo::CheckBasicalFileErr(archived) && !own.IsNull())
        KavioFolder::InitWithArchive(own.PathBytes());
    else
        KavioFolder::InitWithArchive(archive);
}

Picture KavioComputerFolder::Icon() { return KavioFilePicComputer(); }

void KavioComputerFolder::Event_FolderChanged() {
    SetItemLoaded(false);
    LoadContents();
}

} // namespace kavio
