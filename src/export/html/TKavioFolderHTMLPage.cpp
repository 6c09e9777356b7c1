#include "export/html/TKavioFolderHTMLPage.h"

#include "core/errors/ErrMng.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageEncoder.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/DataPaths.h"
#include "viewers/KavioViewersMng.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtGui/QPainter>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kavio {

namespace {

const QString kHtmlSender = QStringLiteral("TKavioFolderHTMLPage");
const QString kTitleMark = QStringLiteral("<def:title>");
const QString kDBMark = QStringLiteral("<def:imgdb>");
constexpr int kThumbSide = 100;
constexpr int kJpegQuality = 80;

// The whole file as UTF-8 text; false when it cannot be read.
bool ReadText(const FolderItem& item, QString* text) {
    if (item.IsNull()) return false;
    QFile file(item.NativePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    *text = QString::fromUtf8(file.readAll());
    return true;
}

bool WriteText(const FolderItem& item, const QString& text) {
    QSaveFile file(item.NativePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString ReplaceFirst(QString text, const QString& mark, const QString& with) {
    const qsizetype at = text.indexOf(mark);
    if (at >= 0) text.replace(at, mark.size(), with);
    return text;
}

// The picture upright on white; a 1 x 1 white stand-in when it cannot be read.
QImage UprightOnWhite(const FolderItem& file) {
    QString why;
    Picture picture;
    try {
        picture = OSLib::OpenAsPictureByCoreGraphics(file.NativePath(), &why);
    } catch (const ErrMng::KavioException& e) {
        why = e.Message();
    }
    if (!picture) {
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CreateImg"),
                         QStringLiteral("unreadable picture, stand-in written : ") + file.NativePath() +
                             (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
        QImage blank(1, 1, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    QImage image(picture->Image().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture->Image());
    return image;
}

QImage Thumbnail(const QImage& image) {
    QImage thumb(kThumbSide, kThumbSide, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    const double w = image.width(), h = image.height();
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
    if (!destination.IsNull() && !destination.Exists() && folder) {
        site_ = destination;
        targetKF_ = folder;
    }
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

QString TKavioFolderHTMLPage::Record(int n, const QString& displayName) {
    const QString number = QString::number(n);
    return QStringLiteral("List.Add('") + EscapeJsString(displayName) + QStringLiteral("','gallery/thumb/") + number +
           QStringLiteral(".jpg','gallery/img/") + number + QStringLiteral(".jpg','');");
}

Variant TKavioFolderHTMLPage::RunTask(const Variant&) {
    try {
        const bool done = CopyFile() && CreateList() && CreateIndex() && CreateDB() && CreateImg();
        if (!done) {
            if (ErrorCode() != ErrorRaised) SetErrorCode(ErrorStep);
            return Variant();
        }
        OpenSite(fIndex_.Parent());
        SetProgress(100);
    } catch (const std::exception& e) {
        ErrMng::LogError(kHtmlSender, QStringLiteral("Exception:") + QString::fromUtf8(e.what()));
        SetErrorCode(ErrorRaised);
    }
    return Variant();
}

void TKavioFolderHTMLPage::OpenSite(const FolderItem& site) {
    MainThreadCallbackExecutor::Post([site] { KavioViewersMng::OpenFolderItem(site); });
}

bool TKavioFolderHTMLPage::CopyFile() {
    const FolderItem source = template_.IsNull() ? DefaultTemplateFolder() : template_;
    if (!source.IsFolder()) {
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CopyFile"), QStringLiteral("no template : ") + source.NativePath());
        return false;
    }
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_Copy()}));
    if (site_.IsNull()) {
        // The destination was refused when the task was made (it existed).
        ErrMng::LogError(kHtmlSender + QStringLiteral(".CopyFile"), QStringLiteral("no destination, nothing written"));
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
        if (e == EEXIST) SetErrorCode(ErrorRaised);
        return false;
    }
    const QStringList names =
        QDir(source.NativePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) FileAction::CopyFolderTo(source.Child(name), site_);
    fIndex_ = site_.Child(QStringLiteral("index.html"));
    const FolderItem gallery = site_.Child(QStringLiteral("gallery"));
    if (gallery.IsFolder()) {
        fDB_ = gallery.Child(QStringLiteral("imgdb.js"));
        dirImg_ = gallery.Child(QStringLiteral("img"));
        dirThumb_ = gallery.Child(QStringLiteral("thumb"));
        // The picture folders are empty in a template (and missing where the
        // template came without empty folders): made here.
        for (const FolderItem& folder : {dirImg_, dirThumb_}) {
            if (folder.CreateAsFolder() != 0 && !folder.IsFolder()) return false;
        }
    }
    GrowProgress(5);
    return true;
}

bool TKavioFolderHTMLPage::CreateList() {
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_ExtractImg()}));
    targetKFL_.clear();
    const int count = targetKF_->Count();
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
    if (!ReadText(fIndex_, &text)) return false;
    if (!WriteText(fIndex_, ReplaceFirst(text, kTitleMark, EscapeHtmlText(targetKF_->DisplayName())))) return false;
    GrowProgress(5);
    return true;
}

bool TKavioFolderHTMLPage::CreateDB() {
    SetTaskInfo(QStringLiteral("imgdb.js"));
    QStringList records;
    for (size_t n = 0; n < targetKFL_.size(); ++n) records << Record(int(n), targetKFL_[n]->DisplayName());
    QString text;
    if (!ReadText(fDB_, &text)) return false;
    if (!WriteText(fDB_, ReplaceFirst(text, kDBMark, records.join(QLatin1Char('\r'))))) return false;
    GrowProgress(15);
    return true;
}

bool TKavioFolderHTMLPage::CreateImg() {
    const int base = GetProgress();
    const int count = int(targetKFL_.size());
    SetTaskInfo(MC::FillMsg(MC::Msg_Doing_r(), {MC::Act_CreateImg()}));
    for (int n = 0; n < count; ++n) {
        if (IsCanceled()) return false;
        const KavioFileRef item = targetKFL_[size_t(n)];
        if (item && item->Exists()) {
            const QString file = QString::number(n) + QStringLiteral(".jpg");
            const QImage image = UprightOnWhite(item->GetFolderItem());
            QString error;
            if (!imaging::WriteImageFile(Thumbnail(image), dirThumb_.Child(file).NativePath(), "jpeg", kJpegQuality,
                                         &error) ||
                !imaging::WriteImageFile(image, dirImg_.Child(file).NativePath(), "jpeg", kJpegQuality, &error)) {
                ErrMng::LogError(kHtmlSender + QStringLiteral(".CreateImg"),
                                 QStringLiteral("failed to save picture : ") + error);
                SetErrorCode(ErrorRaised);
                return false;
            }
        }
        SetProgress(base + int(std::trunc(double(n + 1) / double(count) * 70.0)));
        PictureDone(n);
    }
    return true;
}

} // namespace kavio
