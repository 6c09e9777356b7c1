#include "export/print/PageGraphics.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/files/FileErrors.h"
#include "runtime/files/FileFacts.h"
#include "runtime/files/NewFileBeside.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtPrintSupport/QPrinter>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kavio {

namespace {

const QString kPageGraphicsSender = QStringLiteral("PageGraphics");
// Less room than this left on the disk of a PDF cut short: the disk is full
// (the writer's buffer could not be put on it).
constexpr uint64_t kNearlyFull = 64 * 1024;

// The file a print to `path` replaces: the file a link leads to.
QByteArray TargetOf(const QString& path) { return QFile::encodeName(QFileInfo(files::WriteTarget(path)).absoluteFilePath()); }

// A new empty file of ours beside the target, with the permission bits and
// user attributes of the file it is to replace; null (errno set) when none
// could be made. Its temporary name, where it needs one, ends in ".pdf",
// which keeps the printer's output format.
std::unique_ptr<files::NewFile> NewFileBeside(const QByteArray& target) {
    auto file = std::make_unique<files::NewFile>();
    if (const int e = file->OpenBeside(target, ".kavio-print-", ".pdf")) {
        errno = e;
        return nullptr;
    }
    FileFacts::Keep(target, file->Fd(), FileFacts::What::ModeAndAttributes, kPageGraphicsSender);
    return file;
}

// Whether the PDF file was written to its end: its last bytes hold the end
// mark the writer puts last. 0, or the errno value (EIO for a cut file).
int CheckComplete(int fd) {
    if (fd < 0) return EBADF;
    int e = 0;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char tail[64] = {};
    const off_t from = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    const ssize_t n = size < 0 ? -1 : ::pread(fd, tail, size_t(size - from), from);
    if (n < 0) {
        e = errno;
    } else if (!QByteArray(tail, int(n)).contains("%%EOF")) {
        // Cut short. The writer does not say why; a disk with (next to) no
        // room left is the reason a user can act on.
        struct statvfs disk {};
        const bool full = ::fstatvfs(fd, &disk) == 0 && uint64_t(disk.f_bavail) * disk.f_frsize < kNearlyFull;
        e = full ? ENOSPC : EIO;
    }
    return e;
}

} // namespace

ImageGraphics::ImageGraphics(QImage image) : size_(image.size()), blank_(image) {
    blank_.fill(Qt::white);
    pages_.push_back(std::move(image));
    Begin();
}

ImageGraphics::ImageGraphics(QImage image, double scale, const QRectF& area)
    : size_(area.size()), toImage_(QTransform::fromScale(scale, scale).translate(area.x(), area.y())),
      blank_(image) {
    blank_.fill(Qt::white);
    pages_.push_back(std::move(image));
    Begin();
}

ImageGraphics::~ImageGraphics() {
    if (painter_.isActive()) painter_.end();
}

bool ImageGraphics::Begin() {
    if (!painter_.begin(&pages_.back())) return false;
    painter_.setTransform(toImage_);
    return true;
}

bool ImageGraphics::NextPage() {
    if (painter_.isActive()) painter_.end();
    pages_.push_back(blank_);
    return Begin();
}

QImage ImageGraphics::Page(int i) {
    if (i < 0 || i >= PageCount()) return QImage();
    if (i == PageCount() - 1 && painter_.isActive()) {
        // Finish what was drawn, then go on drawing on the same page.
        painter_.end();
        const QImage page = pages_.back();
        Begin();
        return page;
    }
    return pages_[size_t(i)];
}

PrinterGraphics::PrinterGraphics(std::shared_ptr<QPrinter> printer) : printer_(std::move(printer)) {
    if (!printer_) return;
    target_ = printer_->outputFileName();
    if (!target_.isEmpty()) {
        temp_ = NewFileBeside(TargetOf(target_));
        if (!temp_) {
            ErrMng::LogError(kPageGraphicsSender, QStringLiteral("no new file beside ") + target_ + QStringLiteral(": ") +
                                                      QString::fromLocal8Bit(std::strerror(errno)));
            target_.clear();
            return;
        }
        // The printer opens its output by name: a file without a name is
        // reached through its link in /proc.
        printer_->setOutputFileName(QFile::decodeName(temp_->Path()));
    }
    if (!painter_.begin(printer_.get())) {
        if (temp_) {
            printer_->setOutputFileName(target_);
            temp_.reset();
        }
        return;
    }
    // One unit is one point, from the printable area's top-left corner.
    const QRectF area = printer_->pageLayout().paintRect(QPageLayout::Point);
    width_ = area.width();
    height_ = area.height();
    const double scale = printer_->resolution() / 72.0;
    painter_.scale(scale, scale);
    FirstPage = printer_->fromPage();
    LastPage = printer_->toPage();
}

PrinterGraphics::~PrinterGraphics() {
    bool ended = false;
    if (painter_.isActive()) {
        if (!Drawn() && !aborted_) Abort();
        ended = painter_.end();
    }
    if (!temp_) return;
    // The shared printer setup names the user's file again.
    printer_->setOutputFileName(target_);
    int e = 0;
    if (PutInPlace(ended, &e)) return;
    // Dropped, or not finished: the file chosen stays as it was, and no file
    // of ours is left behind.
    temp_->Discard();
    if (aborted_) return;
    ErrMng::LogError(kPageGraphicsSender, QStringLiteral("not written: ") + target_ + QStringLiteral(": ") +
                                              QString::fromLocal8Bit(std::strerror(e)));
    const QFileInfo target(target_);
    const QString reason = FileErrors::IsVolumeFull(e)
                               ? MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(target.absolutePath()).dirName())
                               : MC::FillMsg(MC::Msg_FileAction_CannotWriteReason(), target.fileName(),
                                             QString::fromLocal8Bit(std::strerror(e)));
    try {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}), reason, MC::OK(), QString(), 3);
    } catch (...) {
        // Nothing leaves a destructor.
        ErrMng::LogCaught(kPageGraphicsSender, QStringLiteral("the message of a print not written"));
    }
}

bool PrinterGraphics::PutInPlace(bool ended, int* err) {
    *err = EIO;
    if (aborted_ || !ended) return false;
    if ((*err = CheckComplete(temp_->Fd())) != 0) return false;
    // The data on the disk before the file takes the chosen name; the folder after.
    if ((*err = temp_->Replace()) != 0) return false;
    return true;
}

bool PrinterGraphics::IsActive() const { return painter_.isActive(); }

bool PrinterGraphics::NextPage() { return IsActive() && printer_->newPage(); }

void PrinterGraphics::Abort() {
    if (!painter_.isActive() || aborted_) return;
    aborted_ = true;
    (void)printer_->abort(); // a PDF printer may refuse: its file is removed when the job ends
}

} // namespace kavio
