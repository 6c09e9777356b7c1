/*
 * Turns a refused or failed change of an item into a reason the user can read. Facts of the item
 * and its folder are read fresh; the refusal drawn from them goes to Why together with the errno
 * of a failed attempt. Pairs of item and reason then go to Tell, which puts them in one message.
 * Nothing is kept between calls.
 */
#include "platform/files/Refusals.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"

#include <QtCore/QStringList>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace kavio::Refusals {

using ItemPermissions::Refusal;

ItemFacts FactsNow(const FolderItem& item) {
    ItemFacts facts;
    if (item.IsNull()) return facts;
    facts.item = ItemPermissions::Facts::Of(item.Stat(StatLinks::Keep));
    const FolderItem folder = item.Parent();
    if (!folder.IsNull()) facts.folder = ItemPermissions::Facts::Of(folder.Stat(StatLinks::Follow));
    return facts;
}

bool OnReadOnlyDisk(const FolderItem& item) {
    // The first statvfs that succeeds decides; the folder is asked only when the item itself gives
    // no answer.
    for (const FolderItem& at : {item, item.Parent()}) {
        struct statvfs vfs;
        if (!at.IsNull() && ::statvfs(at.PathBytes().constData(), &vfs) == 0) return (vfs.f_flag & ST_RDONLY) != 0;
    }
    return false;
}

QString Text(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::Folder: return MC::Why_FolderLocked();
    case Refusal::Sticky: return MC::Why_OwnerOnly();
    case Refusal::Item: return MC::Why_ItemLocked();
    case Refusal::Link: return MC::Why_LinkNoAttributes();
    case Refusal::Special: return MC::Why_NoAttributes();
    }
    return QString();
}

QString ReadOnlyDiskText() { return MC::Why_ReadOnlyDisk(); }

// The order of the tests picks the reason: a read-only disk outweighs the refusal, and the refusal
// outweighs errno. With error 0 the disk is not asked, so a change refused before it was tried
// gets its refusal's words.
QString Why(const FolderItem& item, int error, Refusal refusal) {
    // A read-only mount answers EXDEV to a move out of it before EROFS.
    if (error == EROFS || (error != 0 && OnReadOnlyDisk(item))) return ReadOnlyDiskText();
    if (refusal != Refusal::None) return Text(refusal);
    if (error == 0) return MC::LeftOut_NotWritable();
    if (error == ENOENT) return MC::LeftOut_Vanished();
    return MC::FillMsg(MC::TrashWhy_System(), QString::fromLocal8Bit(std::strerror(error)));
}

void Tell(const QString& action, const QList<std::pair<FolderItem, QString>>& stayed) {
    if (stayed.isEmpty()) return;
    QStringList lines;
    for (const auto& [item, why] : stayed)
        lines << MC::FillMsg(MC::Msg_LeftOutLine(), {MC::FillMsg(MC::QuotedName(), item.DisplayName()), why});
    ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), action), lines.join(QLatin1Char('\n')), MC::OK(),
                                QString(), 3);
}

} // namespace kavio::Refusals
