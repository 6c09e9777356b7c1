#include "export/convert/TExchangeImgFormat.h"

#include "core/errors/ErrMng.h"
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

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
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

QString ExportTag() {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i) tag += QLatin1Char(kChars[QRandomGenerator::global()->bounded(36)]);
    return tag;
}

Picture OpenSource(const FolderItem& file, PictureFileReading reading, QString* why) {
    try {
        return OSLib::OpenAsPicture(file, reading, why);
    } catch (const ErrMng::KavioException& e) {
        if (why) *why = e.Message();
        return nullptr;
    }
}

} // namespace

// A copy written to its temporary file, waiting for its name.
struct TExchangeImgFormat::Prepared {
    FolderItem folder;    // where it goes
    FolderItem temporary; // nil when nothing was written
    QString body;
};

TExchangeImgFormat::TExchangeImgFormat(const FList* files, const std::shared_ptr<KavioGraphicsExporter>& writer,
                                       const FolderItem& destination, const QString& extension) {
    SetTaskName(MC::Act_ChangeFormat());
    SetTaskInfo(MC::Waiting_r());
    if (files && writer && WritableFolder(destination)) {
        hasParams_ = true;
        files_ = *files;
        // A copy: the job's writer may be set up again for the next export.
        writer_ = std::make_shared<KavioGraphicsExporter>(writer->SettingsDescription());
        folder_ = destination;
        extension_ = extension;
    }
}

TExchangeImgFormat::~TExchangeImgFormat() = default;

TExchangeImgFormat::Prepared TExchangeImgFormat::Prepare(const FolderItem& file) {
    Prepared p;
    p.folder = BasicFileInfo::CheckBasicalFileErr(folder_) ? file.Parent() : folder_;
    p.body = BasicFileInfo::FInfo_GetFileNameBody(file);
    SetTaskInfo(MC::FillMsg(MC::Opening_r(), {file.DisplayName()}));
    QString why;
    const PictureFileReading reading = OpenPictureSetting::Reading();
    Picture picture = OpenSource(file, reading, &why);
    if (!picture) {
        ErrMng::LogError(kExchangeSender, QStringLiteral("not a picture, skipped : ") + file.NativePath() +
                                              (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        return p;
    }
    FolderItem temporary;
    do {
        temporary = p.folder.Child(QLatin1Char('.') + p.body + QStringLiteral(".export-") + ExportTag());
    } while (temporary.Exists());
    // The copy keeps the file's metadata.
    if (writer_->SavePicture(temporary.NativePath(), picture, {file, reading})) {
        // A copy of a private picture stays private.
        FileFacts::KeepAt(file.PathBytes(), AT_FDCWD, temporary.PathBytes(), FileFacts::What::Mode, kExchangeSender,
                          sys_ ? *sys_ : FileSys::Real());
        p.temporary = temporary;
    } else {
        // The writer logged why; its own temporary file is gone.
        ::unlink(temporary.PathBytes().constData());
        notWritten_->fetch_add(1);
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
    QString placed;
    for (int i = 0; i < kClaimTries && placed.isEmpty(); ++i) {
        const QString name = FileAction::FindName(p.folder, p.body, extension_);
        if (name.isEmpty()) break;
        if (i == 0) SetTaskInfo(MC::FillMsg(MC::Saving_r(), {name}));
        error = copyengine::RenameNoReplaceAt(sys, dir, p.temporary.NameBytes().constData(), dir,
                                              QFile::encodeName(name).constData());
        if (error == 0) placed = name;
        else if (error != EEXIST) break;
    }
    sys.Close(dir);
    if (placed.isEmpty()) {
        ErrMng::LogError(kExchangeSender, QStringLiteral("failed to rename : ") + p.temporary.NativePath() +
                                              QStringLiteral(" errno=") + QString::number(error));
    }
    return !placed.isEmpty();
}

Variant TExchangeImgFormat::RunTask(const Variant&) {
    files_.Update();
    const int n = files_.Count();
    if (!hasParams_ || n == 0 || !writer_) {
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
            try {
                p = Prepare(files_.GetFileAtIndex(i));
            } catch (const std::exception& e) {
                // Nothing may leave a worker: the files after this one wait for its turn.
                notWritten_->fetch_add(1);
                ErrMng::LogError(kExchangeSender, QStringLiteral("failed to convert : ") + QString::fromUtf8(e.what()));
            }
            {
                std::unique_lock lock(turnMutex);
                turnChanged.wait(lock, [&] { return turn == i; });
            }
            if (!p.temporary.IsNull()) {
                if (IsCanceled() || !Claim(p)) {
                    if (!IsCanceled()) notWritten_->fetch_add(1);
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
    for (int w = 1; w < workers; ++w) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    if (IsCanceled()) return Variant();
    SetProgress(100);
    SetTaskInfo(MC::Finished());
    if (notWritten_->load() > 0) {
        SetHasError(true);
        SetErrorCode(ErrorNotWritten);
    }
    return Variant();
}

} // namespace kavio
