#include "devtools/testbench/WinDebugSandBox_KFView.h"

#include "folderview/panels/KavioFileView.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/script/ScriptText.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

// A resolution far outside what any screen has would ask for pictures of
// billions of pixels; the field's reading is held to this range (up to four
// times the base resolution, the largest backing scale in use).
constexpr double kKFViewMinDpi = 1;
constexpr double kKFViewMaxDpi = 288;

} // namespace

WinDebugSandBox_KFView* WinDebugSandBox_KFView::Shared() { return ImplicitInstance<WinDebugSandBox_KFView>::Get(); }
WinDebugSandBox_KFView* WinDebugSandBox_KFView::Instance() { return ImplicitInstance<WinDebugSandBox_KFView>::Open(); }

WinDebugSandBox_KFView::WinDebugSandBox_KFView() {
    using PictureBench::Anchors;
    PictureBench::SetUpWindow(this, QStringLiteral("KFView"), 483, 311, true);

    efRes_ = new QLineEdit(QStringLiteral("72"), this);
    efRes_->setGeometry(20, 92, 80, 22);
    anchors_.Add(efRes_, Anchors::Top | Anchors::Left);
    // A new resolution shows at once.
    connect(efRes_, &QLineEdit::textChanged, this, [this] {
        cellPicture_.reset();
        canvas1_->update();
    });

    pushButton1_ = new QPushButton(QStringLiteral("Open"), this);
    pushButton1_->setGeometry(20, 130, 80, 20);
    pushButton1_->setAutoDefault(false);
    anchors_.Add(pushButton1_, Anchors::Top | Anchors::Left);
    connect(pushButton1_, &QPushButton::clicked, this, &WinDebugSandBox_KFView::PushButton1_Action);

    canvas1_ = new PictureBench::Canvas(this);
    canvas1_->setGeometry(155, 21, 308, 266);
    canvas1_->OnPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    anchors_.Add(canvas1_, Anchors::All);
}

void WinDebugSandBox_KFView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    anchors_.Apply(event->size());
}

int64_t WinDebugSandBox_KFView::Resolution() const {
    const double typed = script::TextValue(efRes_->text().toUtf8());
    return int64_t(std::clamp(std::isnan(typed) ? 72.0 : typed, kKFViewMinDpi, kKFViewMaxDpi));
}

void WinDebugSandBox_KFView::PushButton1_Action() {
    // A cancelled chooser is no error: the item then refers to no file.
    const FolderItem chosen = OpenDialog().ShowModal();
    KavioFileRef file = KavioFile::New(chosen);
    const KavioFileViewRef view = file->FileView();
    const int shorter = std::min(canvas1_->width(), canvas1_->height());
    if (view) view->SetImgSize(int(double(shorter) * 0.7));
    item_ = std::move(file);
    cellPicture_.reset();
    canvas1_->update();
}

Picture WinDebugSandBox_KFView::CellPicture() {
    if (cellPicture_ || !item_) return cellPicture_;
    const KavioFileViewPtr cell = KavioFileView::Of(*item_);
    if (!cell) return nullptr;
    // The cell drawn once at the typed resolution (its preview made at that
    // pixel density) and kept until the next press or a new resolution.
    const int64_t dpi = Resolution();
    const double scale = double(dpi) / 72.0;
    const int64_t w = cell->MinWidth(), h = cell->MinHeight();
    const int64_t pw = int64_t(double(w) * scale), ph = int64_t(double(h) * scale);
    if (pw < 1 || ph < 1) return nullptr;
    Picture picture = PictureObject::CreateWithAlpha(pw, ph);
    {
        QPainter p(&picture->Image());
        p.scale(scale, scale);
        cell->PlotImgView(p, *item_, 0, 0, w, h, true, dpi);
    }
    cellPicture_ = picture;
    cellSize_ = QSize(int(w), int(h));
    return cellPicture_;
}

void WinDebugSandBox_KFView::Canvas1_Paint(QPainter& g) {
    const Picture picture = CellPicture();
    if (!picture) return;
    const QRect at((canvas1_->width() - cellSize_.width()) / 2, (canvas1_->height() - cellSize_.height()) / 2,
                   cellSize_.width(), cellSize_.height());
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    g.drawImage(at, picture->Image());
}

} // namespace kavio
