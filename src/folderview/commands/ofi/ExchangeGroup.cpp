#include "folderview/commands/ofi/ExchangeGroup.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/OpenPictureSetting.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TSavePicture.h"
#include "platform/desktop/Trash.h"
#include "platform/files/FileAction.h"
#include "runtime/FolderItemObject.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kavio {

namespace {

constexpr int kRenameTries = 8; // names taken one after another meanwhile

// Renames the converted temporary file to a free form of the new name,
// never replacing anything, then moves the original to the Trash (or, where
// the user agreed, deletes it), each only while the original is still the
// file the group read.
class TFinishExchange : public Task {
public:
    TFinishExchange(const ExchangeGroup::TExchangeGroup& group, QByteArray newName, FileSys* sys)
        : original_(group.File()), temporary_(group.Temporary()), newName_(std::move(newName)),
          identity_(group.Identity()), deletion_(group.Deletion()), sys_(sys ? *sys : FileSys::Real()) {
        SetVisible(false);
    }
    QString FullTypeName() const override { return QStringLiteral("TFinishExchange"); }

protected:
    Variant RunTask(const Variant&) override {
        const FolderItem folder = original_.Parent();
        int dir = -1;
        if (sys_.OpenAt(AT_FDCWD, folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0,
                        &dir) != 0) {
            SetErrorCode(ExchangeGroup::ErrorNotRenamed);
            return Variant();
        }
        struct CloseDir {
            FileSys& sys;
            int fd;
            ~CloseDir() { sys.Close(fd); }
        } closeDir{sys_, dir};

        if (!identity_->StillAt(original_)) {
            SetErrorCode(PictureBatch::ErrorChanged);
            return Variant();
        }
        // The new form keeps what the user set on the file it replaces
        // before it shows up under its name.
        FileFacts::KeepAt(original_.PathBytes(), dir, temporary_.NameBytes(), FileFacts::What::ModeAndAttributes,
                          QStringLiteral("TFinishExchange"), sys_);
        const QByteArray placed = Place(dir);
        if (placed.isEmpty()) {
            SetErrorCode(ExchangeGroup::ErrorNotRenamed);
            return Variant();
        }
        // Changed while the new form took its name: the original stays as
        // the other program left it, and the new form goes.
        if (!identity_->StillAt(original_)) {
            sys_.UnlinkAt(dir, placed.constData(), 0);
            SetErrorCode(PictureBatch::ErrorChanged);
            return Variant();
        }
        // The new form's name is on the disk before the original leaves:
        // after a crash the folder holds one of them, never neither.
        files::SyncFolder(dir);
        const FolderItem converted = folder.ChildBytes(placed);
        if (!RemoveOriginal(dir)) SetErrorCode(ExchangeGroup::ErrorNotTrashed);
        SetProgress(100);
        return FolderItemObject::ToVariant(converted);
    }

private:
    QByteArray Place(int dir) {
        const FolderItem folder = original_.Parent();
        for (int i = 0; i < kRenameTries; ++i) {
            const QByteArray name = FileAction::FindNameBytes(folder, newName_, QByteArray());
            if (name.isEmpty()) break;
            const int e = copyengine::RenameNoReplaceAt(sys_, dir, temporary_.NameBytes().constData(), dir,
                                                        name.constData());
            if (e == 0) return name;
            if (e != EEXIST) break;
        }
        return {};
    }

    bool RemoveOriginal(int dir) {
        const desktop::TrashResult trashed = desktop::MoveToTrash(original_);
        if (trashed.error == 0) return true;
        ErrMng::LogError(QStringLiteral("TFinishExchange"), QStringLiteral("not moved to the Trash: ") +
                                                                original_.NativePath() + QStringLiteral(" -- ") +
                                                                trashed.detail);
        return deletion_->load() && sys_.UnlinkAt(dir, original_.NameBytes().constData(), 0) == 0;
    }

    const FolderItem original_;
    const FolderItem temporary_;
    const QByteArray newName_;
    const std::shared_ptr<const FileIdentity> identity_;
    const std::shared_ptr<const std::atomic<bool>> deletion_;
    FileSys& sys_;
};

} // namespace

namespace ExchangeGroup {

TExchangeGroup::TExchangeGroup(FolderItem file, FolderItem temporary, std::shared_ptr<LeftOutFiles> leftOut)
    : FileGroup(std::move(file), std::move(leftOut)), temporary_(std::move(temporary)) {}

void TExchangeGroup::Ended() { ::unlink(temporary_.PathBytes().constData()); }

LeftOutFiles::Why TExchangeGroup::WhyFailed(const Task& step, int code) const {
    if (code == ErrorNotRenamed) return LeftOutFiles::Why::NotWrittenOver;
    if (code == ErrorNotTrashed) return LeftOutFiles::Why::NotTrashed;
    return FileGroup::WhyFailed(step, code);
}

QByteArray TemporaryPrefix(const FolderItem& file) { return '.' + file.NameBytes() + ".convert-"; }

QByteArray NewName(const FolderItem& file, const QString& extension) {
    const QByteArray name = file.NameBytes();
    const qsizetype dot = name.lastIndexOf('.');
    return (dot <= 0 ? name : name.left(dot)) + '.' + QFile::encodeName(extension);
}

std::shared_ptr<TExchangeGroup> Make(const FolderItem& file, const QByteArray& newName,
                                     const std::shared_ptr<KavioGraphicsExporter>& writer, const QString& body,
                                     const QString& format, FileSys* sys, std::shared_ptr<LeftOutFiles> leftOut) {
    const FolderItem folder = file.Parent();
    FolderItem temporary;
    do {
        // A name a later start recognises as ours, should this run be killed
        // before the new form takes its own.
        temporary = folder.ChildBytes(files::TemporaryName(TemporaryPrefix(file).constData()));
    } while (temporary.Exists());

    auto group = std::make_shared<TExchangeGroup>(file, temporary, std::move(leftOut));
    group->SetTaskName(body + QStringLiteral(" >> ") + format);
    // The new form keeps the file's metadata.
    const PictureFileReading reading = OpenPictureSetting::Reading();
    group->AddTaskToGroup(std::make_shared<TOpenImage>(file, reading));
    auto save = std::make_shared<TSavePicture>(nullptr, temporary, writer);
    save->SetSource({file, reading});
    group->AddTaskToGroup(save);
    group->AddTaskToGroup(std::make_shared<TFinishExchange>(*group, newName, sys));
    return group;
}

bool AskWhereNoTrash(const std::vector<std::shared_ptr<TExchangeGroup>>& groups, const std::atomic<bool>* canceled) {
    std::vector<std::shared_ptr<TExchangeGroup>> without;
    QStringList names;
    for (const auto& group : groups) {
        if (desktop::PrepareTrashFor(group->File()) == 0) continue;
        without.push_back(group);
        names << group->File().DisplayName();
    }
    if (canceled && canceled->load()) return false;
    if (without.empty()) return true;
    if (!ModMessage::Msg_ShowMessage(MC::Msg_Exchange_NoTrash_q(), PictureBatch::NameLines(names),
                                     MC::ConvertAndDelete(), MC::Cancel(), 2))
        return false;
    for (const auto& group : without) group->AllowDeletion();
    return true;
}

} // namespace ExchangeGroup
} // namespace kavio
