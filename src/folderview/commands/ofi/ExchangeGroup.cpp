#include "folderview/commands/ofi/ExchangeGroup.h"

#include "core/errors/LeftOutFiles.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "picture/edit/TOpenImage.h"
#include "picture/edit/TSavePicture.h"
#include "platform/files/FileAction.h"
#include "runtime/FolderItemObject.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/FileSys.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kavio {

namespace {

constexpr int kRenameTries = 8; // names taken one after another meanwhile

// Renames the converted temporary file to a free form of the new name,
// never replacing anything, then removes the original.
class TFinishExchange : public Task {
public:
    TFinishExchange(FolderItem original, FolderItem temporary, QString newName, FileSys* sys)
        : original_(std::move(original)), temporary_(std::move(temporary)), newName_(std::move(newName)),
          sys_(sys ? *sys : FileSys::Real()) {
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

        // The new form keeps what the user set on the file it replaces
        // before it shows up under its name.
        FileFacts::KeepAt(original_.PathBytes(), dir, temporary_.NameBytes(), FileFacts::What::ModeAndAttributes,
                          QStringLiteral("TFinishExchange"), sys_);
        QByteArray placed;
        for (int i = 0; i < kRenameTries && placed.isEmpty(); ++i) {
            const QByteArray name = FileAction::FindNameBytes(folder, QFile::encodeName(newName_), QByteArray());
            if (name.isEmpty()) break;
            const int e = copyengine::RenameNoReplaceAt(sys_, dir, temporary_.NameBytes().constData(), dir,
                                                        name.constData());
            if (e == 0) placed = name;
            else if (e != EEXIST) break;
        }
        if (placed.isEmpty()) {
            SetErrorCode(ExchangeGroup::ErrorNotRenamed);
            return Variant();
        }
        const FolderItem converted = folder.ChildBytes(placed);
        if (sys_.UnlinkAt(dir, original_.NameBytes().constData(), 0) != 0) {
            SetErrorCode(ExchangeGroup::ErrorNotRemoved);
            return FolderItemObject::ToVariant(converted);
        }
        SetProgress(100);
        return FolderItemObject::ToVariant(converted);
    }

private:
    const FolderItem original_;
    const FolderItem temporary_;
    const QString newName_;
    FileSys& sys_;
};

// The per-file group: its members, then the temporary file removed whatever
// became of them. With a list of files left out, a failure (not a cancel) is
// noted there with its reason.
class TExchangeGroup : public TaskGroup {
public:
    TExchangeGroup(FolderItem file, FolderItem temporary, std::shared_ptr<LeftOutFiles> leftOut)
        : file_(std::move(file)), temporary_(std::move(temporary)), leftOut_(std::move(leftOut)) {}

protected:
    Variant RunTask(const Variant& param) override {
        const Variant result = TaskGroup::RunTask(param);
        ::unlink(temporary_.PathBytes().constData());
        if (leftOut_ && HasError() && !IsCanceled()) {
            if (ErrorCode() == TOpenImage::ErrorNoPicture || ErrorCode() == TOpenImage::ErrorNoFile)
                leftOut_->AddUnopened(file_, false);
            else
                leftOut_->Add(file_.DisplayName(), LeftOutFiles::Why::NotWritten);
        }
        return result;
    }

private:
    const FolderItem file_;
    const FolderItem temporary_;
    const std::shared_ptr<LeftOutFiles> leftOut_;
};

QString RandomTag() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i) tag += QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    return tag;
}

} // namespace

QString ExchangeGroup::TemporaryPrefix(const FolderItem& file) {
    return QLatin1Char('.') + file.Name() + QStringLiteral(".convert-");
}

std::shared_ptr<TaskGroup> ExchangeGroup::Make(const FolderItem& file, const QString& newName,
                                               const std::shared_ptr<KavioGraphicsExporter>& writer,
                                               const QString& body, const QString& format, FileSys* sys,
                                               std::shared_ptr<LeftOutFiles> leftOut) {
    const FolderItem folder = file.Parent();
    FolderItem temporary;
    do {
        temporary = folder.Child(TemporaryPrefix(file) + RandomTag());
    } while (temporary.Exists());

    auto group = std::make_shared<TExchangeGroup>(file, temporary, std::move(leftOut));
    group->SetTaskName(body + QStringLiteral(" >> ") + format);
    group->AddTaskToGroup(std::make_shared<TOpenImage>(file));
    group->AddTaskToGroup(std::make_shared<TSavePicture>(nullptr, temporary, writer));
    group->AddTaskToGroup(std::make_shared<TFinishExchange>(file, temporary, newName, sys));
    return group;
}

} // namespace kavio
