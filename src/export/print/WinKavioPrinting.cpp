#include "export/print/WinKavioPrinting.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LeftOutFiles.h"
#include "core/errors/ModMessage.h"
#include "core/geometry/Coordinates.h"
#include "core/prefs/SpFolders.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/WaitForWorker.h"
#include "core/threads/WeakCall.h"
#include "export/print/PicturePagePrinter.h"
#include "export/print/kavioPrintingMng.h"
#include "messages/MC.h"
#include "model/KavioFile.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "platform/files/BasicFileInfo.h"
#include "platform/files/FileAction.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/FloatingWindow.h"
#include "runtime/PlainText.h"
#include "style/StyleText.h"
#include "viewers/KavioViewersHooks.h"

#include <QtCore/QPointer>
#include <QtGui/QPaintEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kavio {

namespace {

constexpr int kPreviewThumb = 512;
constexpr int kChecker = 20;

struct Layout {
    int64_t columns, rows;
};
constexpr Layout kLayouts[] = {{1, 1}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 4}};

QFont TextFont(const QWidget* w) {
    QFont font = w->font();
    font.setPointSize(12);
    return font;
}

// The file's picture, read by the bytes of its name; nil when it gives none
// (`tooLarge` set for a picture larger than one may be).
Picture OpenForPrint(const FolderItem& file, bool* tooLarge) {
    try {
        return OSLib::OpenAsPictureByCoreGraphics(file);
    } catch (const ErrMng::KavioException&) {
        *tooLarge = true;
        return nullptr;
    }
}

} // namespace

// What the preview draws for a file: its thumbnail, standing in for the
// picture the print draws (upright, at 72 dpi as the print opens it), so
// that it is placed, scaled and limited by the minimum resolution as that
// one is. Nil when the file is gone, is no picture or gives no thumbnail.
// Asks the disk: a worker's.
WinKavioPrinting::StandIn WinKavioPrinting::StandInFor(const FolderItem& file) {
    StandIn in;
    if (!file.Exists() || !BasicFileInfo::FInfo_IsImageFile(file)) return in;
    in.thumbnail = KavioFile::New(file)->Preview(kPreviewThumb, kPreviewThumb, false);
    if (!in.thumbnail) return in;
    if (const DictionaryRef properties = OSLib::GetImageSourceCopyProperties(file, false)) {
        const QSize stored(int(properties->Lookup(QStringLiteral("PixelWidth"), 0).IntegerValue()),
                           int(properties->Lookup(QStringLiteral("PixelHeight"), 0).IntegerValue()));
        const int orientation = int(properties->Lookup(QStringLiteral("Orientation"), 1).IntegerValue());
        if (!stored.isEmpty()) in.printed = imaging::OrientedSize(stored, orientation);
    }
    return in;
}

void WinKavioPrinting::LookForStandIns(const QList<FolderItem>& files) {
    QList<FolderItem> asked;
    for (const FolderItem& file : files) {
        if (looking_.contains(file.PathBytes())) continue;
        looking_.insert(file.PathBytes());
        asked.append(file);
    }
    if (asked.isEmpty()) return;
    // The answer is dropped when the window has closed meanwhile.
    const auto found = std::make_shared<QList<std::pair<QByteArray, StandIn>>>();
    std::function<void()> came = WeakCall(this, [this, found] { StandInsCame(*found); });
    StartDetachedBackgroundThread("kavio-printprev", [asked, found, came = std::move(came)]() mutable {
        for (const FolderItem& file : asked) found->append({file.PathBytes(), StandInFor(file)});
        MainThreadCallbackExecutor::Post(std::move(came));
    });
}

void WinKavioPrinting::StandInsCame(const QList<std::pair<QByteArray, StandIn>>& found) {
    for (const auto& [path, in] : found) {
        looking_.remove(path);
        standIns_.insert(path, in);
    }
    UpdatePreview();
}

bool WinKavioPrinting::IsPreviewLoading() const { return !looking_.isEmpty(); }

WinKavioPrinting::WinKavioPrinting(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(MC::PrintSetting());
    // The floating windows (the information window) never cover its OK and
    // Cancel while the user works in it.
    FloatingWindow::GiveWay(this);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
    CreateControls();
    // Laid out at the layout's widths first: a caption longer than its
    // control then widens the column and the window, never is cut.
    PlaceControls();
    for (QWidget* caption : {static_cast<QWidget*>(staticText1_), static_cast<QWidget*>(staticText3_),
                             static_cast<QWidget*>(checkBox1_), static_cast<QWidget*>(checkBox2_),
                             static_cast<QWidget*>(staticText4_), static_cast<QWidget*>(checkBox4_),
                             static_cast<QWidget*>(checkBox3_)})
        columnExtra_ = std::max(columnExtra_, caption->sizeHint().width() - caption->width());
    if (columnExtra_ > 0) {
        setMinimumSize(kWidth + columnExtra_, kHeight);
        resize(kWidth + columnExtra_, kHeight);
        PlaceControls();
    }
    // Open: one picture a page at 72 dpi.
    XCount = 1;
    YCount = 1;
    MinResolution = 72;
    // A page setup made meanwhile (from the menu, or for another window's
    // print) shows here too, once it is made; a setup dropped asks nothing.
    connect(&kavioPrintingMng::Notifier(), &kavioPrintingMng::SetupNotifier::SetupChanged, this, [this] {
        if (kavioPrintingMng::CurrentSetup()) UpdatePreview();
    }, Qt::QueuedConnection);
}

WinKavioPrinting::~WinKavioPrinting() = default;

void WinKavioPrinting::CreateControls() {
    canvas1_ = new QWidget(this);
    canvas1_->installEventFilter(this);
    staticText1_ = PlainText::NewLabel(MC::Layout_c(), this);
    popupMenu1_ = new QComboBox(this);
    staticText3_ = PlainText::NewLabel(MC::ImgDirectionAndSize_c(), this);
    checkBox1_ = new QCheckBox(MC::AutoTurnImg(), this);
    checkBox2_ = new QCheckBox(MC::CutoffMargin(), this);
    staticText4_ = PlainText::NewLabel(MC::Option_c(), this);
    checkBox4_ = new QCheckBox(MC::LayoutAsTile(), this);
    checkBox3_ = new QCheckBox(MC::MinResolution(), this);
    checkBox3_->setChecked(true);
    efMinRes_ = new QLineEdit(QStringLiteral("72dpi"), this);
    efMinRes_->installEventFilter(this);
    pushButton2_ = new QPushButton(MC::Cancel(), this);
    pushButton1_ = new QPushButton(MC::OK(), this);
    pushButton1_->setDefault(true);
    for (QWidget* w : {static_cast<QWidget*>(staticText1_), static_cast<QWidget*>(popupMenu1_),
                       static_cast<QWidget*>(staticText3_), static_cast<QWidget*>(checkBox1_),
                       static_cast<QWidget*>(checkBox2_), static_cast<QWidget*>(staticText4_),
                       static_cast<QWidget*>(checkBox4_), static_cast<QWidget*>(checkBox3_),
                       static_cast<QWidget*>(efMinRes_), static_cast<QWidget*>(pushButton1_),
                       static_cast<QWidget*>(pushButton2_)})
        w->setFont(TextFont(this));
    PopupMenu1_Open();

    connect(popupMenu1_, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    connect(checkBox1_, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(checkBox2_, &QCheckBox::toggled, this, [this] { CheckBox2_Action(); });
    connect(checkBox3_, &QCheckBox::toggled, this, [this] { CheckBox3_Action(); });
    connect(checkBox4_, &QCheckBox::toggled, this, [this] { CheckBox4_Action(); });
    connect(efMinRes_, &QLineEdit::textChanged, this, [this] { EFMinRes_TextChange(); });
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

void WinKavioPrinting::PlaceControls() {
    // The preview grows with the window; the column on the right keeps its
    // distance to the bottom-right corner.
    const int dx = width() - kWidth, dy = height() - kHeight;
    const int extra = columnExtra_;
    canvas1_->setGeometry(16, 14, 230 + dx - extra, 324 + dy);
    const auto at = [dx, dy](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(x + dx, y + dy, width, height);
    };
    at(staticText1_, 262 - extra, 14, 180 + extra, 20);
    at(popupMenu1_, 262 - extra, 36, 180 + extra, 24);
    at(staticText3_, 262 - extra, 72, 180 + extra, 20);
    at(checkBox1_, 272 - extra, 94, 170 + extra, 20);
    at(checkBox2_, 272 - extra, 116, 170 + extra, 20);
    at(staticText4_, 262 - extra, 146, 180 + extra, 20);
    at(checkBox4_, 272 - extra, 168, 170 + extra, 20);
    at(checkBox3_, 272 - extra, 192, 100 + extra, 20);
    at(efMinRes_, 376, 191, 60, 22);
    at(pushButton2_, 262, 318, 85, 28);
    at(pushButton1_, 357, 318, 85, 28);
}

void WinKavioPrinting::PopupMenu1_Open() {
    const QSignalBlocker block(popupMenu1_);
    popupMenu1_->clear();
    for (const Layout& l : kLayouts) {
        const int count = l.columns * l.rows;
        QString label = MC::FillMsg(count == 1 ? MC::OneImgPerPage() : MC::NImgPerPage(), {QString::number(count)});
        if (l.columns > 1 || l.rows > 1)
            label += QStringLiteral("(%1*%2)").arg(l.columns).arg(l.rows);
        popupMenu1_->addItem(label, Coordinates::GetSize(l.columns, l.rows).StringValue(true));
    }
    popupMenu1_->setCurrentIndex(0);
}

void WinKavioPrinting::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
    UpdatePreview();
}

bool WinKavioPrinting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas1_ && event->type() == QEvent::Paint) {
        QPainter painter(canvas1_);
        Canvas1_Paint(painter);
        return true;
    }
    if (watched == efMinRes_ && event->type() == QEvent::FocusOut) EFMinRes_LostFocus();
    return QWidget::eventFilter(watched, event);
}

// ---- handlers

void WinKavioPrinting::PopupMenu1_Change() {
    const QByteArray tag = popupMenu1_->currentData().toByteArray();
    if (!tag.isEmpty()) {
        Coordinates::sSize size;
        size.SetStringValue(true, tag);
        XCount = size.w;
        YCount = size.h;
    }
    XCount = std::max<int64_t>(1, XCount);
    YCount = std::max<int64_t>(1, YCount);
    UpdatePreview();
}

void WinKavioPrinting::CheckBox1_Action() {
    ShouldTurn = checkBox1_->isChecked();
    UpdatePreview();
}

void WinKavioPrinting::CheckBox2_Action() {
    ShouldRemoveMargin = checkBox2_->isChecked();
    UpdatePreview();
}

void WinKavioPrinting::CheckBox4_Action() {
    ShouldRepeat = checkBox4_->isChecked();
    UpdatePreview();
}

void WinKavioPrinting::CheckBox3_Action() {
    MinResolution = checkBox3_->isChecked() ? StyleText::IntVal(efMinRes_->text()) : 1;
    UpdatePreview();
}

void WinKavioPrinting::EFMinRes_TextChange() {
    const double v = StyleText::Val(efMinRes_->text());
    QPalette palette = efMinRes_->palette();
    palette.setColor(QPalette::Text, v <= 0 ? QColor(255, 48, 0) : QColor(Qt::black));
    efMinRes_->setPalette(palette);
    MinResolution = int64_t(std::trunc(std::max(1.0, v)));
    UpdatePreview();
}

void WinKavioPrinting::EFMinRes_LostFocus() { efMinRes_->setText(QString::number(MinResolution) + QStringLiteral("dpi")); }

void WinKavioPrinting::PushButton1_Action() {
    if (Print() != 1) close();
}

void WinKavioPrinting::PushButton2_Action() { close(); }

void WinKavioPrinting::Canvas1_Paint(QPainter& g) {
    g.fillRect(canvas1_->rect(), QColor(200, 200, 200));
    if (!pagePreviewImg_) return;
    const QImage& page = pagePreviewImg_->Image();
    g.drawImage(QPointF((canvas1_->width() - page.width()) * 0.5, (canvas1_->height() - page.height()) * 0.5), page);
}

// ---- preview

Picture WinKavioPrinting::NewPreviewPicture(int64_t width, int64_t height) {
    Picture page;
    try {
        page = imaging::NewPicture(width, height, 32, 1, 1);
    } catch (const ErrMng::KavioException&) {
        return nullptr;
    }
    QPainter painter(&page->Image());
    for (int64_t y = 0; y < height; y += kChecker)
        for (int64_t x = 0; x < width; x += kChecker)
            if ((x / kChecker + y / kChecker) % 2 == 0)
                painter.fillRect(QRect(int(x), int(y), kChecker, kChecker), QColor(0xEE, 0xEE, 0xEE));
    return page;
}

void WinKavioPrinting::UpdatePreview() {
    if (!imgFileList_ || imgFileList_->Count() == 0) return;
    const std::shared_ptr<QPrinter> setup = kavioPrintingMng::GetPrinterSetup();
    if (!setup) return;
    // The paper as the printer has it, and on it the printable area in
    // which the print lays out its cells, both in points.
    const QPageLayout layout = setup->pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF area = layout.paintRect(QPageLayout::Point);
    const double w = paper.width(), h = paper.height();
    if (!(w > 0) || !(h > 0) || !(area.width() > 0) || !(area.height() > 0)) return;
    const float s = float(std::min(double(canvas1_->width()) / w, double(canvas1_->height()) / h));
    pagePreviewImg_ = nullptr;
    const Picture page = NewPreviewPicture(int64_t(std::trunc(w * s)), int64_t(std::trunc(h * s)));
    if (!page) {
        ErrMng::Error(MC::Msg_KavioPrinting_NotEnoughMemory());
        canvas1_->update();
        return;
    }
    // The page's files are drawn by their stand-ins, which a worker reads
    // (they ask the files' disk); until every one has come the page says
    // so, and the window answers meanwhile.
    const int wanted = int(std::min<int64_t>(imgFileList_->Count(), XCount * YCount));
    QList<FolderItem> unknown;
    for (int i = 0; i < wanted; ++i) {
        const FolderItem file = imgFileList_->GetFileAtIndex(i);
        if (!standIns_.contains(file.PathBytes())) unknown.append(file);
    }
    if (!unknown.isEmpty()) {
        LookForStandIns(unknown);
        QPainter text(&page->Image());
        text.setPen(QColor(80, 80, 80));
        text.setFont(TextFont(this));
        text.drawText(QRect(0, 0, page->Width(), page->Height()), Qt::AlignCenter, MC::Loading_r());
    } else {
        auto graphics = std::make_shared<ImageGraphics>(page->Image(), double(s), area);
        PicturePagePrinter printer(graphics, XCount, YCount);
        printer.MinResolution = std::max<int64_t>(1, MinResolution);
        printer.ShouldRemoveMargin = ShouldRemoveMargin;
        printer.ShouldTurnImg = ShouldTurn;
        printer.ShouldRepeat = ShouldRepeat;
        int i = 0;
        for (int64_t row = 0; row < YCount; ++row) {
            for (int64_t column = 0; column < XCount; ++column) {
                if (i >= imgFileList_->Count()) break;
                const StandIn in = standIns_.value(imgFileList_->GetFileAtIndex(i).PathBytes());
                if (in.thumbnail) {
                    printer.DrawPicture(in.thumbnail, in.printed);
                    if (printer.ShouldRepeat) i = imgFileList_->Count();
                }
                ++i;
            }
        }
        printer.Print();
        page->Image() = graphics->Page(0);
    }
    QPainter outline(&page->Image());
    outline.setPen(QColor(80, 80, 80));
    outline.drawRect(QRect(0, 0, page->Width() - 1, page->Height() - 1));
    outline.end();
    pagePreviewImg_ = page;
    canvas1_->repaint();
}

// ---- printing

int64_t WinKavioPrinting::Print() {
    if (!imgFileList_) return 100;
    // The files are looked at and opened on workers (a disk that does not
    // answer holds them alone), the window disabled meanwhile while every
    // window keeps painting.
    // A window closed meanwhile (its close box) answers as a cancelled
    // dialog and touches nothing more.
    const QPointer<WinKavioPrinting> self(this);
    const QList<FolderItem> listed = imgFileList_->GetFiles();
    setEnabled(false);
    const std::optional<QList<FolderItem>> there = WaitForWorker<QList<FolderItem>>("kavio-print", [listed] {
        FList files;
        for (const FolderItem& file : listed) files.AddFile(file);
        return files.GetFiles();
    });
    if (!self) return 1;
    setEnabled(true);
    if (!there) return 100;
    // The list keeps the files that are still there.
    for (int i = imgFileList_->Count() - 1; i >= 0; --i)
        if (!there->contains(imgFileList_->GetFileAtIndex(i))) imgFileList_->RemoveFileAtIndex(i);
    const int n = imgFileList_->Count();
    if (n == 0) {
        ModMessage::Msg_ShowMessage(MC::Msg_FileNotFound(), MC::Msg_KavioPrinting_FileNotFoundDet(), MC::OK(),
                                    QString(), 3);
        return 100;
    }
    PageGraphicsRef job = kavioPrintingMng::GetPrinter();
    if (!job) return 1;
    struct Printed {
        FList failed;
        LeftOutFiles leftOut;
    };
    const auto printed = std::make_shared<Printed>();
    // The worker's hold on the job ends before it answers: the job goes to
    // the printer here, on the main thread, when the last holder lets go.
    const auto held = std::make_shared<PageGraphicsRef>(job);
    const QList<FolderItem> files = imgFileList_->GetFiles();
    const int64_t columns = XCount, rows = YCount, minimum = std::max<int64_t>(1, MinResolution);
    const bool removeMargin = ShouldRemoveMargin, turn = ShouldTurn, repeat = ShouldRepeat;
    setEnabled(false);
    const std::optional<bool> done = WaitForWorker<bool>("kavio-print", [=] {
        PicturePagePrinter printer(std::exchange(*held, nullptr), columns, rows);
        printer.MinResolution = minimum;
        printer.ShouldRemoveMargin = removeMargin;
        printer.ShouldTurnImg = turn;
        printer.ShouldRepeat = repeat;
        for (const FolderItem& file : files) {
            bool tooLarge = false;
            const Picture picture =
                BasicFileInfo::FInfo_IsImageFile(file) ? OpenForPrint(file, &tooLarge) : nullptr;
            if (picture) {
                printer.DrawPicture(picture);
                continue;
            }
            printed->failed.AddSeenFile(file);
            if (!BasicFileInfo::FInfo_IsImageFile(file))
                printed->leftOut.Add(file.DisplayName(), LeftOutFiles::Why::NotAPictureFile);
            else printed->leftOut.AddUnopened(file, tooLarge);
        }
        printer.Print();
        return true;
    });
    if (!self) return 1;
    setEnabled(true);
    if (!done) return 0;
    const FList& failed = printed->failed;
    const LeftOutFiles& leftOut = printed->leftOut;
    // The job goes to the printer (or is dropped, when nothing was drawn,
    // leaving no file behind) before anything is told.
    job.reset();
    const int k = failed.Count();
    if (k == 0) return 0;
    const QString names = QStringLiteral("\r\r") + leftOut.Lines();
    if (k == n) {
        ModMessage::Msg_ShowMessage(MC::FillMsg(MC::Msg_Fail(), {MC::Act_PrintImg()}),
                                    MC::Msg_KavioPrinting_FailAllDet() + names, MC::OK(), QString(), 3);
        return 0;
    }
    const bool close = ModMessage::Msg_ShowMessage(
        MC::Msg_KavioPrinting_FailPart(),
        MC::FillMsg(MC::Msg_KavioPrinting_FailPartDet(), {QString::number(k)}) + names, MC::Close(), MC::Pickup(), 3);
    if (!close) PickUp(failed);
    return 0;
}

void WinKavioPrinting::PickUp(const FList& failed) {
    FolderItem folder;
    try {
        folder = FolderItem(SpFolders::Pickups());
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("WinKavioPrinting.Print"), QStringLiteral("no pick-up folder : ") +
                                                                       QString::fromUtf8(e.what()));
        return;
    }
    if (BasicFileInfo::CheckBasicalFileErr(folder)) return;
    const QString name = FileAction::FindName(folder, MC::ItemFailToPrint(), QStringLiteral("pickup"));
    if (name.isEmpty()) return;
    const FolderItem item = folder.Child(name);
    // The list is new, in the program's own folder, but its items are the
    // user's pictures: they are looked at on a worker, and the list's window
    // opens once they are written to it.
    const KavioPickUpFolderRef pickup = KavioPickUpFolder::New(item);
    pickup->MoveFIntoLater(failed.GetFiles(), [item](int) { KavioViewersHooks::OpenDocument(item); });
}

} // namespace kavio
