/*
 * Keeps a picture in one member, sourcePicture_, which ReleaseNow empties and Picture() fills
 * again. The other accessors and KeepOwnCopy load through Picture(true), so the choice between
 * temporary file and source file is made in one place. The changed flag links the two halves: set
 * by whoever asks to draw, it makes the next release write a temporary file, which later loads
 * prefer. A stamp of the source file, taken at reading or at release, is compared before a reload
 * from it.
 */
#include "picture/edit/CPicture.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/Clock.h"
#include "runtime/LazyShared.h"
#include "runtime/RuntimeException.h"

#include <cmath>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("CPicture");

LazyShared<SafeCounter> g_counter;

// "(12ms)": the time since t0 in whole milliseconds.
QString Elapsed(double t0) {
    return QStringLiteral("(%1ms)").arg(std::llround((Clock::Microseconds() - t0) / 1000.0));
}

} // namespace

std::shared_ptr<SafeCounter> CPicture::IDCounter() {
    return g_counter.Get([] { return std::make_shared<SafeCounter>(0); });
}

void CPicture::SetIDCounter(std::shared_ptr<SafeCounter> counter) {
    g_counter.Set(std::move(counter));
}

CPicture::CPicture(const kavio::Picture& picture, const FolderItem& file, PictureFileReading reading)
    : sourceReading_(reading) {
    if (!picture && file.IsNull()) {
        ErrMng::LogError(kSender, QStringLiteral("画像とファイルが共に未指定のCPictureを生成しようとしました"));
    }
    if (picture) {
        width_ = picture->Width();
        height_ = picture->Height();
        memSize_ = width_ * height_ * 4;
    }
    sourcePicture_ = picture;
    sourceFile_ = file;
    id_ = IDCounter()->Up();
}

CPicture::CPicture(int64_t width, int64_t height)
    : CPicture(MPicMng::NewMPicture(width, height, 32, 1, 1), FolderItem()) {}

CPicture::~CPicture() {
    sourcePicture_ = nullptr;
    tempFile_.reset();
}

// A missing file gives the empty stamp, which differs from the stamp of a file that was there, so
// a deleted source counts as changed.
CPicture::SourceStamp CPicture::StampOf(const FolderItem& file) {
    const FileStat st = file.Stat();
    if (!st.exists) return {};
    return SourceStamp{true, st.modifiedTime, st.length, st.device, st.inode};
}

void CPicture::NoteSourceAsRead(const FileIdentity& asRead) {
    if (!asRead.exists) return;
    readStamp_ = SourceStamp{true, asRead.modified, asRead.length, asRead.device, asRead.inode};
}

kavio::Picture CPicture::Picture(bool readOnly) {
    // A later read-only request does not clear an earlier mark, and the mark is set even when no
    // picture is found.
    isChanged_ = isChanged_ || !readOnly;
    const double t0 = Clock::Microseconds();
    if (sourcePicture_) return sourcePicture_;
    // The temporary file comes first because it can hold edits that the source file lacks.
    if (tempFile_ && tempFile_->Exists()) {
        // Our own snapshot: read back exactly as written, transparency and
        // a depth of 16 bits a channel kept.
        sourcePicture_ = OSLib::OpenAsPicture(tempFile_->Item(), PictureFileReading::AsStored);
        LogMng::AddToLog(kSender, QStringLiteral("Load: from tempfile=") + tempFile_->Name() + Elapsed(t0));
    }
    if (!sourcePicture_ && !sourceFile_.IsNull() && sourceFile_.Exists()) sourcePicture_ = LoadFromSource(t0);
    return sourcePicture_;
}

kavio::Picture CPicture::LoadFromSource(double t0) {
    // There is a stamp to compare only after a release to the source file; the first load of an
    // object made from a file alone skips the check.
    if (releasedStamp_ && StampOf(sourceFile_) != *releasedStamp_) {
        ErrMng::LogError(kSender, QStringLiteral("Load: sourcefile changed since release=") + sourceFile_.NativePath());
        return nullptr;
    }
    kavio::Picture picture;
    try {
        // As the picture viewer read it: a file cut short gives again the
        // part that could be read.
        picture = OSLib::OpenAsPictureWithCopy(sourceFile_, sourceReading_, {}, nullptr);
    } catch (const std::exception& e) {
        ErrMng::LogError(kSender, e);
    }
    LogMng::AddToLog(kSender, QStringLiteral("Load: from sourcefile=") + sourceFile_.Name() + Elapsed(t0));
    if (picture) releasedStamp_.reset();
    return picture;
}

// Marks the change only once a picture is there, unlike Picture(false). The pointer leads into the
// picture held by sourcePicture_, so don't keep it past a release.
QImage* CPicture::Graphics() {
    const kavio::Picture p = Picture(true);
    if (!p) return nullptr;
    isChanged_ = true;
    return &p->Image();
}

QImage* CPicture::Mask() { return Graphics(); }

QImage* CPicture::RGBSurface() {
    const kavio::Picture p = Picture(true);
    return p ? &p->Image() : nullptr;
}

// Needs a picture in memory; both callers check that first. The 72 dpi are set on that picture
// itself, not on a copy, and a file made earlier is written over.
void CPicture::PrWriteTempFile(const QString& operation) {
    if (!tempFile_) tempFile_ = std::make_unique<TempFolderItem>(QStringLiteral("cpicture"));
    sourcePicture_->SetHorizontalResolution(72);
    sourcePicture_->SetVerticalResolution(72);
    QString error;
    // Pixels of 16 bits a channel go to the swap file at their depth.
    const QImage deep = sourcePicture_->DeepImageWithResolution();
    if (!imaging::WriteImageFile(deep.isNull() ? sourcePicture_->ImageWithResolution() : deep,
                                 tempFile_->NativePath(), "png", 100, &error)) {
        throw IOException(QStringLiteral("CPicture.") + operation + QStringLiteral(": ") + tempFile_->NativePath() +
                          QStringLiteral(": ") + error);
    }
}

bool CPicture::KeepOwnCopy() {
    if (tempFile_ && tempFile_->Exists()) return true;
    // Has to be noted before Picture(true), which may load the picture and so hide whether it was
    // there already.
    const bool wasInMemory = sourcePicture_ != nullptr;
    if (!Picture(true)) return false;
    const double t0 = Clock::Microseconds();
    try {
        PrWriteTempFile(QStringLiteral("KeepOwnCopy"));
    } catch (...) {
        if (!wasInMemory) sourcePicture_ = nullptr;
        throw;
    }
    LogMng::AddToLog(kSender, QStringLiteral("Copy: to tempfile=") + tempFile_->Name() + Elapsed(t0));
    if (!wasInMemory) sourcePicture_ = nullptr;
    return true;
}

void CPicture::ReleaseNow() {
    if (!sourcePicture_) return;
    // The write does not clear the flag, so a changed picture is written again at each release
    // until a caller clears it.
    const bool mustWrite = isChanged_ || (sourceFile_.IsNull() && !tempFile_);
    const double t0 = Clock::Microseconds();
    if (mustWrite) {
        PrWriteTempFile(QStringLiteral("ReleaseNow"));
        LogMng::AddToLog(kSender, QStringLiteral("Release: to tempfile=") + tempFile_->Name() + Elapsed(t0));
    } else if (!sourceFile_.IsNull()) {
        // The stamp from reading also catches a change to the file made while the picture was in
        // memory; one taken now would accept it.
        releasedStamp_ = readStamp_ ? *readStamp_ : StampOf(sourceFile_);
        LogMng::AddToLog(kSender, QStringLiteral("Release: sourcefile=") + sourceFile_.Name() + Elapsed(t0));
    }
    // Comes last, so that a throw from the write above keeps the picture.
    sourcePicture_ = nullptr;
}

} // namespace kavio
