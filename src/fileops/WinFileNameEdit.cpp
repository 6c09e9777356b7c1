#include "fileops/WinFileNameEdit.h"

#include "core/errors/ModMessage.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "export/types/FileTypeMng.h"
#include "fileops/PaintCanvas.h"
#include "folderview/panels/KavioFileView.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/BytesFile.h"

#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace kavio {

namespace {

constexpr int kWidth = 360, kHeight = 117, kMaxWidth = 1000;
constexpr int kCellSize = 64;

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The picture type the file's content is in, as a Mac type code; the type of
// its extension when the content names none we know.
QString ContentMacType(const FolderItem& item, const QString& extensionType) {
    // Read by the bytes of its name: a name that is not UTF-8 is read too.
    imaging::BytesFile file(item.PathBytes());
    if (!file.Device()) return extensionType;
    QImageReader reader(file.Device());
    reader.setDecideFormatFromContent(true);
    const QString type = FileTypeMng::GetImgMacTypeForExtension(QString::fromLatin1(reader.format()));
    return type.isEmpty() ? extensionType : type;
}

// The question a change of the extension asks; none (ask false) when the
// types agree or the item is gone. Reads the file (any thread).
struct ExtensionQuestion {
    bool ask = false;
    QString headline, explanation;
};

ExtensionQuestion ExtensionChange(const FolderItem& item, const QString& newName) {
    ExtensionQuestion q;
    if (item.IsNull() || !item.Exists()) return q;
    const QString path = item.NativePath();
    const QString oldType = FileTypeMng::GetImgFileMacType(path);
    const QString newExt = BasicFileInfo::FInfo_GetNameExtension(newName);
    const QString newType = FileTypeMng::GetImgMacTypeForExtension(newExt);
    if (!oldType.isEmpty() && SameText(oldType, newType)) return q;
    const QString oldExt = FileTypeMng::GetFileExtension(path);
    if (SameText(oldExt, newExt)) return q;

    const bool removing = newExt.isEmpty();
    if (removing)
        q.headline = MC::FillMsg(MC::Msg_FileName_DelExtension(), oldExt);
    else if (oldExt.isEmpty())
        q.headline = MC::FillMsg(MC::Msg_FileName_AddExtension(), newExt);
    else
        q.headline = MC::FillMsg(MC::Msg_FileName_ChangeExtension(), oldExt, newExt);

    const QString fileType = ContentMacType(item, oldType);
    const bool known = !fileType.isEmpty() && !FileTypeMng::GetImgExtensionForMacType(fileType).isEmpty();
    // The formats as users know them (PNG, not its code).
    const auto named = [](const QString& code) { return FileTypeMng::GetImgTypeNameForMacType(code); };
    if (removing)
        q.explanation = known ? MC::Msg_FileName_NoExtensionImg() : MC::Msg_FileName_NoTypeInfo();
    else if (known && !newType.isEmpty())
        q.explanation = MC::FillMsg(MC::Msg_FileName_TypeMissMatchImg(),
                                    named(oldType.isEmpty() ? fileType : oldType), named(newType));
    else if (known)
        q.explanation = MC::FillMsg(MC::Msg_FileName_ExtensionMissMatch(), named(fileType));
    else if (!newType.isEmpty())
        q.explanation = MC::FillMsg(MC::Msg_FileName_TypeMissMatchUnknownImg(), named(newType), named(oldType));
    else
        q.explanation = MC::Msg_FileName_NoTypeInfo();
    q.ask = true;
    return q;
}

} // namespace

WinFileNameEdit::WinFileNameEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinFileNameEdit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MC::Name());
    setWindowFlags(Qt::Sheet | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kMaxWidth, kHeight);
    resize(kWidth, kHeight);
    CreateControls();
}

WinFileNameEdit::~WinFileNameEdit() = default;

void WinFileNameEdit::CreateControls() {
    canvas_ = new PaintCanvas(this, [this](QPainter& g, int, int) {
        if (previewImg_) g.drawImage(QPointF(0, 0), previewImg_->Image());
    });
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    head_ = new QLabel(this);
    head_->setObjectName(QStringLiteral("STHead"));
    head_->setTextInteractionFlags(Qt::NoTextInteraction);
    head_->setTextFormat(Qt::PlainText);
    SetHeading(MC::NewNameOf());
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("EFName"));
    ok_ = new QPushButton(MC::OK(), this);
    ok_->setObjectName(QStringLiteral("PBOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton2"));
    cancel_->setAutoDefault(false);
    setTabOrder(name_, ok_);
    setTabOrder(ok_, cancel_);
    connect(ok_, &QPushButton::clicked, this, [this] { PBOK_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    // Escape: Cancel.
    connect(this, &QDialog::rejected, this, [this] { kf_.reset(); });
}

void WinFileNameEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width(), h = height();
    canvas_->setGeometry(8, 14, 92, 86);
    // The heading and the field stretch; the buttons keep to the right and
    // bottom edges.
    head_->setGeometry(112, 14, w - kWidth + 222, 20);
    SetHeading(heading_);
    name_->setGeometry(112, 43, w - kWidth + 222, 22);
    ok_->setGeometry(w - kWidth + 265, h - kHeight + 80, 69, 20);
    cancel_->setGeometry(w - kWidth + 173, h - kHeight + 80, 80, 20);
}

void WinFileNameEdit::SetHeading(const QString& text) {
    heading_ = text;
    // One line: a break in the text would put its rest under the field.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    head_->setText(head_->fontMetrics().elidedText(line, Qt::ElideMiddle, head_->contentsRect().width()));
}

bool WinFileNameEdit::SetFile(QWidget* window, const KavioFileRef& file, const QString& text) {
    // The file as last seen: the sheet asks its disk nothing.
    if (!window || !file || !file->LastKnownExists()) {
        close();
        return false;
    }
    open();
    kf_ = file;
    SetHeading(MC::FillMsg(MC::NewNameOf(), kf_->LastKnownDisplayName()));
    const FolderItem item = kf_->LastKnownTrueItem();
    shownName_ = item.Name();
    name_->setText(shownName_);
    name_->setSelection(0, int(BasicFileInfo::FInfo_GetNameBody(shownName_).size()));
    if (!text.isEmpty()) SetHeading(text);
    MakePreview(window);
    return true;
}

void WinFileNameEdit::MakePreview(QWidget* window) {
    const double scale = window->devicePixelRatioF();
    kf_->SetSelect(true);
    // The cell is drawn on a worker, which reads the picture; the canvas is
    // empty until it comes. The look is taken here, on the main thread.
    const StyleSnapshot style = KavioFileView().CurrentStyle();
    const int width = canvas_->width(), height = canvas_->height();
    const QPointer<WinFileNameEdit> self(this);
    StartDetachedBackgroundThread("kavio-cell", [self, file = kf_, width, height, scale, style] {
        const int64_t r = int64_t(std::trunc(72 * scale));
        Picture picture = PictureObject::CreateWithAlpha(int64_t(std::trunc(scale * width)),
                                                         int64_t(std::trunc(scale * height)));
        picture->SetHorizontalResolution(double(r));
        picture->SetVerticalResolution(double(r));
        try {
            KavioFileView cell;
            cell.SetImgSize(kCellSize);
            QPainter g(&picture->Image());
            g.scale(scale, scale);
            cell.PlotImgView(g, *file, 0, 0, width, height, true, r, style);
        } catch (const std::exception&) {
            return; // the canvas stays empty
        }
        picture->Image().setDevicePixelRatio(scale);
        MainThreadCallbackExecutor::Post([self, file, picture] {
            if (!self || self->kf_ != file) return;
            self->previewImg_ = picture;
            self->canvas_->update();
        });
    });
}

void WinFileNameEdit::SetWaiting(bool waiting) {
    name_->setEnabled(!waiting);
    ok_->setEnabled(!waiting);
}

void WinFileNameEdit::CloseSheet() {
    kf_.reset();
    close();
}

void WinFileNameEdit::PushButton2_Action() { CloseSheet(); }

void WinFileNameEdit::PBOK_Action() {
    const FolderItem item = kf_ ? kf_->LastKnownTrueItem() : FolderItem();
    const QString typed = name_->text();
    // Unchanged: the text as shown, or the item's name byte for byte (so a
    // change of letter case alone is a change).
    if (item.IsNull() || typed == shownName_ || QFile::encodeName(typed) == item.NameBytes()) {
        CloseSheet();
        return;
    }
    // Each look at the disk, and the rename, on a worker: the sheet waits
    // with its field and OK disabled, the windows keep answering. The sheet
    // may be closed meanwhile (Cancel, its window's end).
    const QPointer<WinFileNameEdit> self(this);
    SetWaiting(true);
    const std::optional<bool> gone =
        WaitForWorker<bool>("kavio-rename", [item] { return BasicFileInfo::CheckBasicalFileErr(item); });
    if (!self) return;
    if (!gone || *gone) {
        CloseSheet();
        return;
    }
    const bool keep = CheckExtension(true);
    if (!self) return;
    if (keep) {
        SetWaiting(false);
        return;
    }
    // A name that cannot be used keeps the sheet open for another; when the
    // system refused the rename (told by SetFileNameWithUI), no other name
    // would do either.
    const std::optional<int> code =
        WaitForWorker<int>("kavio-rename", [item, typed] { return FileAction::SetFileNameWithUI(item, typed); });
    if (!self) return;
    SetWaiting(false);
    if (code && *code != FileAction::Done && *code != FileAction::Locked) return;
    CloseSheet();
}

bool WinFileNameEdit::CheckExtension(bool ask) {
    if (!kf_) return false;
    const FolderItem item = kf_->LastKnownTrueItem();
    const QString typed = name_->text();
    const QPointer<WinFileNameEdit> self(this);
    const std::optional<ExtensionQuestion> question = WaitForWorker<ExtensionQuestion>(
        "kavio-rename", [item, typed] { return ExtensionChange(item, typed); });
    // A sheet closed, or a program quitting, meanwhile renames nothing.
    if (!question || !self) return true;
    if (!question->ask) return false;
    if (!ask) return true;
    // Only MC.Change goes on: a question that could not be asked renames
    // nothing.
    return ModMessage::Msg_ShowMessage_3_Button(question->headline, question->explanation, MC::Cancel(), MC::Change(),
                                                QString(), 2) != MessageButton::Cancel;
}

} // namespace kavio
