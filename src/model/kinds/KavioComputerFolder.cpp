#include "model/kinds/KavioComputerFolder.h"

#include "core/errors/ErrMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/VolumeMng.h"
#include "model/FileIconImages.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QPainter>
#include <mutex>
#include <optional>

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

// The item HomeItem answered last, for a folder made without asking a disk.
std::mutex g_homeMutex;
std::optional<FolderItem> g_home; // guarded by g_homeMutex

} // namespace

Picture KavioFilePicComputer() {
    static const Picture picture =
        PictureObject::FromImage(FileIconImages::ShippedPicture(QStringLiteral("KavioFilePicComputer.png"), DrawComputer));
    return picture;
}

FolderItem KavioComputerFolder::AnchorItem() { return FolderItem(QStringLiteral("/Volumes")); }

FolderItem KavioComputerFolder::HomeItem() {
    FolderItem home = AnchorItem().ResolveAlias();
    if (BasicFileInfo::CheckBasicalFileErr(home)) {
        home = FolderItem(QStringLiteral("/"));
        if (BasicFileInfo::CheckBasicalFileErr(home))
            throw NilObjectException(QStringLiteral("KavioComputerFolder: no boot volume"));
    }
    std::lock_guard lock(g_homeMutex);
    g_home = home;
    return home;
}

FolderItem KavioComputerFolder::KnownHomeItem() {
    std::lock_guard lock(g_homeMutex);
    return g_home ? *g_home : FolderItem(QStringLiteral("/"));
}

// Opened later (a window's) or made for its item alone (a stored window's),
// it stands on the item last found, asking no disk; the open's worker asks
// again for the next one.
KavioComputerFolder::KavioComputerFolder(const KavioFolderLoader* loader)
    : KavioFolder(MadeAskingNoDisk() ? KnownHomeItem() : HomeItem(),
                  std::make_shared<KavioComputerFolderLoader>(loader), false) {}

void KavioComputerFolder::PrepareOnWorker() { (void)HomeItem(); }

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
    if (ListingDeferred::Active()) {
        // Only the item is wanted (a stored window's): the archived path is
        // taken as it stands; the window's own Computer looks on its worker.
        KavioFolder::InitWithArchive(archive.isEmpty() ? LastKnownItem().PathBytes() : archive);
        return;
    }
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
