#include "export/convert/TExchangeImgFormat.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LeftOutFiles.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/UsableCores.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "messages/MC.h"
#include "picture/edit/OpenPictureSetting.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/files/CopyTree.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/FileSys.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kavio {

namespace {

const QString kExchangeSender = QStringLiteral("TExchangeImgFormat");
constexpr int kClaimTries = 8;

bool WritableFolder(const FolderItem& folder) {
    return !BasicFileInfo::CheckBasicalFileErr(folder) && folder.IsFolder() && folder.IsWritable();
}

// The file's picture, read by the bytes of its name; nil with `why` (and
// `tooLarge` for a picture larger than one may be) when there is none.
Picture OpenSource(const FolderItem& file, PictureFileReading reading, QString* why, bool* tooLarge) {
    try {
        return OSLib::OpenAsPicture(file, reading, why);
    } catch (const ErrMng::KavioException& e) {
        if (why) *why = e.Message();
        *tooLarge = true;
        return nullptr;
    }
}

} // namespace

// A copy written to its temporary file, waiting for its name.
struct TExchangeImgFormat::Prepared {
    FolderItem folder;    // where it goes
    FolderItem temporary; // nil when nothing was written
    QByteArray body;      // the source's name without its extension, as bytes
    QString shown;        // the source's name as shown
    // Why nothing was written for it, told in list order.
    std::optional<LeftOutFiles::Why> leftOut;
};

TExchangeImgFormat::TExchangeImgFormat(const FList* files, const std::shared_ptr<KavioGraphicsExporter>& writer,
                                       const FolderItem& destination, const QString& extension) {
    SetTaskName(MC::Act_ChangeFormat());
    SetTaskInfo(MC::Waiting_r());
    // Whether the destination can take the copies is asked on the task's
    // worker (RunTask).
    if (files && writer && !destination.IsNull()) {
        hasParams_ = true;
        files_ = *files;
        // A copy: the job's writer may be set up again for the next export.
        writer_ = std::make_shared<KavioGraphicsExporter>(writer->SettingsDescription());
        folder_ = destination;
        extension_ = extension;
    }
}

TExchangeImgFormat::~TExchangeImgFormat() = default;

int TExchangeImgFormat::NotWritten() const { return leftOut_->Count(LeftOutFiles::Why::NotWritten); }

TExchangeImgFormat::Prepared TExchangeImgFormat::Prepare(const FolderItem& file) {
    Prepared p;
    p.folder = BasicFileInfo::CheckBasicalFileErr(folder_) ? file.Parent() : folder_;
    p.body = BasicFileInfo::FInfo_GetNameBody(file.NameBytes());
    p.shown = file.DisplayName();
    SetTaskInfo(MC::FillMsg(MC::Opening_r(), {p.shown}));
    QString why;
    bool tooLarge = false;
    const PictureFileReading reading = OpenPictureSetting::Reading();
    Picture picture = OpenSource(file, reading, &why, &tooLarge);
    if (!picture) {
        ErrMng::LogError(kExchangeSender, QStringLiteral("not a picture, skipped : ") + file.NativePath() +
                                              (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        p.leftOut = LeftOutFiles::WhyUnopened(file, tooLarge);
        return p;
    }
    // An invisible name of our own beside the target, by bytes: the folder's
    // name need not be UTF-8. A later start recognises it as ours, should
    // this run be killed before the copy takes its name.
    const QString temporaryName = QString::fromLatin1(files::TemporaryName(".kavio-export-"));
    const FolderItem temporary =
        writer_->SaveNewPicture(p.folder, [&temporaryName] { return temporaryName; }, picture, {file, reading});
    if (!temporary.IsNull()) {
        // A copy of a private picture stays private.
        FileFacts::KeepAt(file.PathBytes(), AT_FDCWD, temporary.PathBytes(), FileFacts::What::Mode, kExchangeSender,
                          sys_ ? *sys_ : FileSys::Real());
        p.temporary = temporary;
    } else {
        // The writer logged why; nothing of it is left.
        p.leftOut = LeftOutFiles::Why::NotWritten;
        ErrMng::LogError(kExchangeSender, QStringLiteral("failed to write : ") + file.NativePath());
    }
    return p;
}

bool TExchangeImgFormat::Claim(const Prepared& p) {
    FileSys& sys = sys_ ? *sys_ : FileSys::Real();
    int dir = -1;
    if (sys.OpenAt(AT_FDCWD, p.folder.PathBytes().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, &dir) != 0)
        return false;
    int error = 0;
    QByteArray placed;
    const QByteArray extension = QFile::encodeName(extension_);
    for (int i = 0; i < kClaimTries && placed.isEmpty(); ++i) {
        const QByteArray name = FileAction::FindNameBytes(p.folder, p.body, extension);
        if (name.isEmpty()) break;
        if (i == 0) SetTaskInfo(MC::FillMsg(MC::Saving_r(), {QFile::decodeName(name)}));
        error = copyengine::RenameNoReplaceAt(sys, dir, p.temporary.NameBytes().constData(), dir, name.constData());
        if (error == 0) placed = name;
        else if (error != EEXIST) break;
    }
    // The copy's name is on the disk.
    if (!placed.isEmpty()) files::SyncFolder(dir);
    sys.Close(dir);
    if (placed.isEmpty()) {
        ErrMng::LogError(kExchangeSender, QStringLiteral("failed to rename : ") + p.temporary.NativePath() +
                                              QStringLiteral(" errno=") + QString::number(error));
    }
    return !placed.isEmpty();
}

Variant TExchangeImgFormat::RunTask(const Variant&) {
    // Files gone since they were chosen are left out, and told.
    for (int i = 0; i < files_.Count(); ++i) {
        const FolderItem file = files_.GetFileAtIndex(i);
        if (BasicFileInfo::CheckBasicalFileErr(file)) leftOut_->Add(file.DisplayName(), LeftOutFiles::Why::Vanished);
    }
    files_.Update();
    const int n = files_.Count();
    if (!hasParams_ || n == 0 || !writer_ || !WritableFolder(folder_)) {
        SetHasError(true);
        SetErrorCode(ErrorNoInput);
        return Variant();
    }
    const int workers = std::clamp(workers_ > 0 ? workers_ : UsableCores(), 1, n);

    std::atomic<int> next{0};
    std::mutex turnMutex;
    std::condition_variable turnChanged;
    int turn = 0; // the index whose copy may take its name now

    const auto work = [&] {
        for (;;) {
            if (IsCanceled()) return; // stop before the next file
            const int i = next.fetch_add(1);
            if (i >= n) return;
            Prepared p;
            const FolderItem file = files_.GetFileAtIndex(i);
            try {
                p = Prepare(file);
            } catch (const std::exception& e) {
                // Nothing may leave a worker: the files after this one wait for its turn.
                p.shown = file.DisplayName();
                p.leftOut = LeftOutFiles::Why::NotWritten;
                ErrMng::LogError(kExchangeSender, QStringLiteral("failed to convert : ") + QString::fromUtf8(e.what()));
            }
            {
                std::unique_lock lock(turnMutex);
                turnChanged.wait(lock, [&] { return turn == i; });
            }
            if (p.leftOut) leftOut_->Add(p.shown, *p.leftOut);
            if (!p.temporary.IsNull()) {
                if (IsCanceled() || !Claim(p)) {
                    if (!IsCanceled()) leftOut_->Add(p.shown, LeftOutFiles::Why::NotWritten);
                    ::unlink(p.temporary.PathBytes().constData());
                }
            }
            if (!IsCanceled()) SetProgress(int(std::trunc(double(i) / double(n) * 100.0)));
            {
                std::lock_guard lock(turnMutex);
                ++turn;
            }
            turnChanged.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers - 1));
    for (int w = 1; w < workers; ++w) threads.push_back(StartBackgroundThread("kavio-convert", work));
    work();
    for (std::thread& t : threads) t.join();

    if (IsCanceled()) return Variant();
    SetProgress(100);
    SetTaskInfo(MC::Finished());
    if (!leftOut_->IsEmpty()) {
        SetHasError(true);
        SetErrorCode(NotWritten() > 0 ? ErrorNotWritten : ErrorLeftOut);
    }
    return Variant();
}

} // namespace kavio
