/*
 * Builds a browsable web site from a folder's pictures by running five steps in a fixed order on a
 * worker. The copy of the template sets the paths that the later steps write to; the list of
 * pictures then fixes the number that ties a record to its two JPEG files. Records are written
 * before the pictures, and written again if some pictures turn out to be left out. A step returns
 * false to stop the chain, after putting its reason into the shared outcome unless the run was
 * cancelled. RunTask alone decides the final code and whether the folder made is removed.
 */
#include "export/html/TKavioFolderHTMLPage.h"

#include "core/errors/ErrMng.h"
#include "core/errors/ModMessage.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/DataPaths.h"
#include "runtime/files/FileErrors.h"
#include "viewers/KavioViewersMng.h"

#include <QtGui/QPainter>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kavio {

namespace {

const QString kHtmlSender = QStringLiteral("TKavioFolderHTMLPage");
// The marks are looked up as plain text in the template's files, so they must match it character
// for character; a mark that is not found is left unfilled without an error.
const QString kTitleMark = QStringLiteral("<def:title>");
const QString kDBMark = QStringLiteral("<def:imgdb>");
const QString kLangMark = QStringLiteral("<def:lang>");
constexpr int kThumbSide = 100;
constexpr int kJpegQuality = 80;

// The whole file as UTF-8 text, read by the bytes of its name; false when it
// cannot be read.
bool ReadText(const FolderItem& item, QString* text) {
    const auto stream = FileAction::OpenTextFile(item);
    if (!stream) return false;
    *text = QString::fromUtf8(stream->ReadAll());
    stream->Close();
    return true;
}

// Replaces the file with the text, by the bytes of its name: 0, or the errno
// value of the call that failed.
int WriteText(const FolderItem& item, const QString& text) {
    int e = 0;
    const auto stream = FileAction::CreateTextFile(item, &e);
    // An unset error becomes EIO, because callers take 0 for success and a failure must not look
    // like one.
    if (!stream) return e != 0 ? e : EIO;
    // The close counts as part of the write: buffered text may reach the disk only then, so a full
    // disk can show up this late.
    if (stream->Write(text) && stream->Close()) return 0;
    return stream->Error() != 0 ? stream->Error() : EIO;
}

// Replaces one occurrence and does not scan the inserted text again, so a name that happens to
// contain a mark is not expanded by the same call.
QString ReplaceFirst(QString text, const QString& mark, const QString& with) {
    const qsizetype at = text.indexOf(mark);
    if (at >= 0) text.replace(at, mark.size(), with);
    return text;
}

// The picture upright on white, read by the bytes of its name; a null image
// when it cannot be read (`tooLarge` set for a picture larger than one may be).
QImage UprightOnWhite(const FolderItem& file, bool* tooLarge) {
    QString why;
    Picture picture;
    try {
        // The exception is caught here so that one oversized picture is left out like an
        // unreadable one, instead of ending the whole export in RunTask's handler.
        picture = OSLib::OpenAsPictureByCoreGraphics(file, &why);
    } catch (const ErrMng::KavioException& e) {
        why = e.Message();
        *tooLarge = true;
    }
    if (!picture) {
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CreateImg"),
                         QStringLiteral("unreadable picture, left out : ") + file.NativePath() +
                             (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        return QImage();
    }
    // JPEG holds no transparency, so the picture is drawn over white in a format without alpha;
    // otherwise clear areas would depend on how the encoder treats them.
    QImage image(picture->Image().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture->Image());
    return image;
}

// Writes a new JPEG of ours into the folder under the name, by bytes; never
// over another file.
bool WriteNewJpeg(const QImage& image, const FolderItem& folder, const QString& name, QString* error) {
    // The writer asks a function for the name; this one gives the same name each time, so the file
    // either gets exactly the number its record points to or the write fails.
    return !imaging::WriteNewImageFile(image, folder, [&name] { return name; }, "jpeg", kJpegQuality, error).IsNull();
}

QImage Thumbnail(const QImage& image) {
    QImage thumb(kThumbSide, kThumbSide, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    const double w = image.width(), h = image.height();
    // The longer side is scaled to 100 and the rest centred: 400 x 200 gives k = 0.25 and a 100 x
    // 50 picture at (0, 25). A picture smaller than 100 is enlarged. The image must not be empty,
    // since k divides by its longer side; CreateImg drops null images first.
    const double k = double(kThumbSide) / std::max(w, h);
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((kThumbSide - w * k) * 0.5, (kThumbSide - h * k) * 0.5, w * k, h * k), image);
    return thumb;
}

} // namespace

TKavioFolderHTMLPage::TKavioFolderHTMLPage(const FolderItem& destination, const KavioFolderRef& folder) {
    SetTaskName(MC::Act_CreateHTML());
    SetTaskInfo(MC::Waiting_r());
    // Whether the destination is taken is found where it is made, on the
    // task's worker (CopyFile).
    if (!destination.IsNull() && folder) {
        // Both are set or neither is, so the null check on site_ in CopyFile also guarantees a
        // folder for the steps after it.
        site_ = destination;
        targetKF_ = folder;
    }
}

void TKavioFolderHTMLPage::Outcome::SetFailure(const QString& text) {
    std::lock_guard lock(mutex);
    // The first reason stays, so the general text set by RunTask's exception handler does not hide
    // a more exact one noted by a step.
    if (failure.isEmpty()) failure = text;
}

QString TKavioFolderHTMLPage::Outcome::Failure() const {
    std::lock_guard lock(mutex);
    return failure;
}

void TKavioFolderHTMLPage::TellWhenFinished() {
    // The callback holds its own share of the outcome and not the task, so it can run after the
    // task is gone. Cancellation is tested first: a cancelled run stays silent even if it has a
    // failure or left pictures out.
    SetOnFinish([outcome = outcome_] {
        if (outcome->canceled.load()) return;
        if (const QString failure = outcome->Failure(); !failure.isEmpty()) {
            ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), {MC::Act_CreateHTML()}), failure, MC::OK(),
                                        QString(), 3);
            return;
        }
        outcome->leftOut.Tell(MC::Act_CreateHTML());
    });
}

FolderItem TKavioFolderHTMLPage::DefaultTemplateFolder() {
    const QString library = SpFolders::AppDataFolder();
    if (!library.isEmpty()) {
        const FolderItem own(library + QStringLiteral("/HTML"));
        if (own.IsFolder()) return own;
    }
    return FolderItem(DataPaths::SharedDataPath(QStringLiteral("HTML")));
}

QString TKavioFolderHTMLPage::EscapeHtmlText(const QString& text) { return text.toHtmlEscaped(); }

// Walks the UTF-16 units once and escapes as it goes, so a backslash it adds is not escaped again.
// The look back for "</" reads the source text and not the output: a</b becomes a<\/b, while a/b
// stays as it is.
QString TKavioFolderHTMLPage::EscapeJsString(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        // U+2028 and U+2029 count as line ends in JavaScript before ES2019, where a raw one inside
        // a quoted string is a syntax error.
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        case '/':
            // "</" would end the script element in a page that embeds it.
            out += (i > 0 && text.at(i - 1) == QLatin1Char('<')) ? QStringLiteral("\\/") : QStringLiteral("/");
            break;
        default: out += c;
        }
    }
    return out;
}

// The number is the picture's place in targetKFL_, counted from 0, and must match the file names
// CreateImg writes. Record(3, "it's") gives
// List.Add('it\'s','gallery/thumb/3.jpg','gallery/img/3.jpg','');
QString TKavioFolderHTMLPage::Record(int n, const QString& displayName) {
    const QString number = QString::number(n);
    return QStringLiteral("List.Add('") + EscapeJsString(displayName) + QStringLiteral("','gallery/thumb/") + number +
           QStringLiteral(".jpg','gallery/img/") + number + QStringLiteral(".jpg','');");
}

Variant TKavioFolderHTMLPage::RunTask(const Variant&) {
    try {
        // The order matters: CopyFile sets the paths, CreateList the numbering, and CreateDB the
        // template text that CreateImg may need again. The first false skips the rest.
        const bool done = CopyFile() && CreateList() && CreateIndex() && CreateDB() && CreateImg();
        if (!done) {
            // A step that has already set ErrorRaised keeps it; any other stop, a cancel included,
            // gets ErrorStep.
            if (ErrorCode() != ErrorRaised) SetErrorCode(ErrorStep);
            if (IsCanceled()) outcome_->canceled = true;
            // A cancelled run keeps the pictures it wrote; a failed one
            // leaves no half-made site.
            else RemoveSite();
            return Variant();
        }
        OpenSite(fIndex_.Parent());
        SetProgress(100);
    } catch (const std::exception& e) {
        ErrMng::LogError(kHtmlSender, QStringLiteral("Exception:") + QString::fromUtf8(e.what()));
        outcome_->SetFailure(MC::ErrDetail_c() + QString::fromUtf8(e.what()));
        SetErrorCode(ErrorRaised);
        RemoveSite();
    }
    return Variant();
}

void TKavioFolderHTMLPage::RemoveSite() {
    // Guards against deleting a folder that was there before the run. The flag is cleared before
    // the delete, so a second call does nothing, and a folder already gone (ENOENT) is not logged.
    if (!siteMade_) return;
    siteMade_ = false;
    if (const int e = site_.DeleteTree(); e != 0 && e != ENOENT)
        ErrMng::LogError(kHtmlSender, QStringLiteral("the unfinished site could not be removed : ") + site_.NativePath() +
                                          QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(e)) +
                                          QLatin1Char(')'));
}

void TKavioFolderHTMLPage::OpenSite(const FolderItem& site) {
    // The folder is captured by value because the call runs later on the main thread, when the
    // task may no longer exist.
    MainThreadCallbackExecutor::Post([site] { KavioViewersMng::OpenFolderItem(site); });
}

bool TKavioFolderHTMLPage::CopyFile() {
    const FolderItem source = template_.IsNull() ? DefaultTemplateFolder() : template_;
    if (!source.IsFolder()) {
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CopyFile"), QStringLiteral("no template : ") + source.NativePath());
        outcome_->SetFailure(MC::FillMsg(MC::Msg_NotFound(), {source.DisplayName()}));
        return false;
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_Copy()}));
    if (site_.IsNull()) {
        // No destination or no folder was given.
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CopyFile"), QStringLiteral("no destination, nothing written"));
        outcome_->SetFailure(MC::FillMsg(MC::Msg_Specify(), {MC::SaveDir()}));
        SetErrorCode(ErrorRaised);
        return false;
    }
    // Made here, never taken over: another export to the same name may have
    // made the folder since this one was queued.
    if (const int e = site_.CreateAsFolder()) {
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CopyFile"),
                         (e == EEXIST ? QStringLiteral("destination taken, nothing written : ")
                                      : QStringLiteral("destination not made : ")) +
                             site_.NativePath() + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(e)) +
                             QLatin1Char(')'));
        outcome_->SetFailure(e == EEXIST ? MC::FillMsg(MC::Msg_CreateHTML_SiteTaken(), {site_.DisplayName()})
                                         : MC::ErrDetail_c() + QString::fromLocal8Bit(std::strerror(e)));
        // Only a taken destination is marked as refused here; for other errors the code is left to
        // RunTask, which sets ErrorStep.
        if (e == EEXIST) SetErrorCode(ErrorRaised);
        return false;
    }
    // Set only once the folder has been created by this run; from here on a failure lets
    // RemoveSite delete the whole tree.
    siteMade_ = true;
    // Copies the template's children and not the template folder itself, so that index.html lands
    // directly in the site folder.
    for (const FolderItem& item : source.Children()) FileAction::CopyFolderTo(item, site_);
    fIndex_ = site_.Child(QStringLiteral("index.html"));
    const FolderItem gallery = site_.Child(QStringLiteral("gallery"));
    if (gallery.IsFolder()) {
        fDB_ = gallery.Child(QStringLiteral("imgdb.js"));
        dirImg_ = gallery.Child(QStringLiteral("img"));
        dirThumb_ = gallery.Child(QStringLiteral("thumb"));
        // The picture folders are empty in a template (and missing where the
        // template came without empty folders): made here.
        for (const FolderItem& folder : {dirImg_, dirThumb_}) {
            // An error is ignored when the folder is there anyway, as when the template brought
            // its own.
            if (const int e = folder.CreateAsFolder(); e != 0 && !folder.IsFolder()) {
                outcome_->SetFailure(MC::ErrDetail_c() + QString::fromLocal8Bit(std::strerror(e)));
                return false;
            }
        }
    }
    GrowProgress(5);
    return true;
}

bool TKavioFolderHTMLPage::CreateList() {
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_ExtractImg()}));
    targetKFL_.clear();
    const int count = targetKF_->Count();
    // Contents are counted from 1, the list built here from 0. Skipped items leave no gap: if item
    // 1 is not a picture and items 2 and 3 are, those two become 0 and 1.
    for (int i = 1; i <= count; ++i) {
        const KavioFileRef item = targetKF_->GetContentsAtNum(i);
        if (item && item->Exists() && BasicFileInfo::FInfo_IsImageFile(item->GetFolderItem()))
            targetKFL_.push_back(item);
    }
    return true;
}

bool TKavioFolderHTMLPage::CreateIndex() {
    SetTaskInfo(QStringLiteral("index.html"));
    QString text;
    if (!ReadText(fIndex_, &text)) return Failed(fIndex_);
    // The page speaks the language of the interface that made it.
    text = ReplaceFirst(text, kLangMark, MC::ShownLanguage());
    if (const int e = WriteText(fIndex_, ReplaceFirst(text, kTitleMark, EscapeHtmlText(targetKF_->DisplayName()))))
        return Failed(fIndex_, e);
    GrowProgress(5);
    return true;
}

bool TKavioFolderHTMLPage::CreateDB() {
    SetTaskInfo(QStringLiteral("imgdb.js"));
    std::vector<bool> all(targetKFL_.size(), true);
    // The text is kept with its mark still in it. WriteDB fills a copy each time, so a second call
    // can write a shorter list although the file on disk has lost the mark.
    if (!ReadText(fDB_, &dbTemplate_)) return Failed(fDB_);
    if (const int e = WriteDB(all)) return Failed(fDB_, e);
    GrowProgress(15);
    return true;
}

int TKavioFolderHTMLPage::WriteDB(const std::vector<bool>& listed) {
    QStringList records;
    for (size_t n = 0; n < targetKFL_.size(); ++n)
        if (listed[n]) records << Record(int(n), targetKFL_[n]->DisplayName());
    return WriteText(fDB_, ReplaceFirst(dbTemplate_, kDBMark, records.join(QLatin1Char('\r'))));
}

// Returns false so that a step can note the reason and stop in one statement. The error code is
// left to RunTask.
bool TKavioFolderHTMLPage::Failed(const FolderItem& file, int writeError) {
    // fDB_ stays null when the template has no gallery folder, so the name is spelled out for the
    // message.
    const QString name = file.IsNull() ? QStringLiteral("gallery/imgdb.js") : file.DisplayName();
    if (writeError == 0) {
        outcome_->SetFailure(MC::FillMsg(MC::Msg_Fail(), {MC::Act_OpenFile()}) + QStringLiteral(" : ") + name);
    } else {
        ErrMng::LogError(kHtmlSender, QStringLiteral("not written : ") + file.NativePath() + QStringLiteral(" (") +
                                          QString::fromLocal8Bit(std::strerror(writeError)) + QLatin1Char(')'));
        outcome_->SetFailure(
            FileErrors::IsVolumeFull(writeError)
                ? MC::FillMsg(MC::Msg_FileAction_VolumeFull(), {site_.DisplayName()})
                : MC::FillMsg(MC::Msg_FileAction_CannotWriteReason(),
                              {name, QString::fromLocal8Bit(std::strerror(writeError))}));
    }
    return false;
}

bool TKavioFolderHTMLPage::CreateImg() {
    const int base = GetProgress();
    const int count = int(targetKFL_.size());
    std::vector<bool> written(targetKFL_.size(), false);
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_CreateImg()}));
    for (int n = 0; n < count; ++n) {
        if (IsCanceled()) return false;
        const KavioFileRef item = targetKFL_[size_t(n)];
        // Asked again although CreateList checked it, since a file can disappear while earlier
        // pictures are being converted.
        if (!item || !item->Exists()) {
            if (item) outcome_->leftOut.Add(item->DisplayName(), LeftOutFiles::Why::Vanished);
        } else {
            const QString file = QString::number(n) + QStringLiteral(".jpg");
            bool tooLarge = false;
            const QImage image = UprightOnWhite(item->GetFolderItem(), &tooLarge);
            if (image.isNull()) {
                // Nothing stands in for it: no files, and no record below.
                outcome_->leftOut.AddUnopened(item->GetFolderItem(), tooLarge);
            } else {
                QString error;
                // Both files must be written before the picture counts as written. Failing to save
                // ends the run, unlike failing to read, which only leaves the picture out.
                if (!WriteNewJpeg(Thumbnail(image), dirThumb_, file, &error) ||
                    !WriteNewJpeg(image, dirImg_, file, &error)) {
                    ErrMng::LogError(kHtmlSender + QStringLiteral(".CreateImg"),
                                     QStringLiteral("failed to save picture : ") + error);
                    outcome_->SetFailure(MC::ErrDetail_c() + error);
                    SetErrorCode(ErrorRaised);
                    return false;
                }
                written[size_t(n)] = true;
            }
        }
        // Computed from the base instead of added up, so rounding does not pile up: from base 25
        // with 4 pictures it gives 42, 60, 77 and 95. An empty list never gets here, so count is
        // not 0 in the division.
        SetProgress(base + int(std::trunc(double(n + 1) / double(count) * 70.0)));
        PictureDone(n);
    }
    // The page lists only the pictures it has.
    if (!outcome_->leftOut.IsEmpty()) {
        if (const int e = WriteDB(written)) return Failed(fDB_, e);
    }
    return true;
}

} // namespace kavio
