/*
 * Lets the user edit one maker's settings while a preview of the resulting icon follows. Fill
 * loads the maker into the controls and attaches it; from then on each change is stored in the
 * maker and asks for a repaint. PaintPreview then has the maker build the icon from the cached
 * thumbnails. A thumbnail not yet there is made on a worker, whose arrival asks for another
 * repaint. The buttons only set isAnsOk_ and hide the window, and Answer reads that flag once the
 * modal loop has ended.
 */
#include "fileops/icons/WinCreateIcon.h"

#include "runtime/ImplicitInstance.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/GraphicsUtil.h"
#include "core/util/Helpers.h"
#include "fileops/PaintCanvas.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "picture/edit/PicEditServices.h"
#include "runtime/PlainText.h"
#include "style/FittingFont.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <cmath>

namespace kavio {

namespace {

// The same side as TMakeIcon::kIconSide, so the outline, whose width is in pixels, has the same
// proportion here as in the finished icon.
constexpr int kPreviewSide = 512;
const QColor kGrey(0x80, 0x80, 0x80);

// A slider's position for a setting: a tenth of a percent a step.
int SliderValue(double setting) { return int(std::trunc(setting * 10)); }

// The maximum is in tenths of a percent: 100 allows up to 10 percent, 500 up to 50. Tracking
// reports values during a drag, so the preview follows the handle.
QSlider* MakeSlider(QWidget* parent, const char* name, int maximum, const QRect& rect) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, maximum);
    s->setSingleStep(1);
    s->setPageStep(20);
    s->setTracking(true);
    s->setGeometry(rect);
    return s;
}

QLabel* WinCreateIconMakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align, const QRect& rect) {
    auto* l = PlainText::NewLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(rect);
    // A translation longer than the label may take the room up to the
    // preview, then a slightly smaller font, rather than losing its beginning.
    l->ensurePolished();
    QFontMetrics metrics(l->font());
    // Only right-aligned labels grow, and only to the left. A label at x 288, 86 wide, becomes 94
    // wide from x 280, still clear of the preview, which ends at 277. The font is measured after
    // ensurePolished, when the style has set it.
    if (align == Qt::AlignRight && metrics.horizontalAdvance(text) > rect.width()) {
        l->setGeometry(rect.adjusted(-8, 0, 0, 0));
        l->setFont(FittingFont(l->font(), text, rect.width() + 8));
    }
    return l;
}

QToolButton* MakePageButton(QWidget* parent, const char* name, const Picture& picture, const QRect& rect) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    b->setAutoRaise(true);
    // Without a picture the button still works, only with no image on it.
    if (picture) {
        b->setIcon(QIcon(QPixmap::fromImage(picture->Image())));
        b->setIconSize(rect.size() - QSize(4, 4));
    }
    return b;
}

} // namespace

WinCreateIcon::WinCreateIcon(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinCreateIcon"));
    setWindowTitle(MC::Act_CreateIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(64, 64);
    resize(506, 322);
    CreateControls();
    // The cache already has this source by default; the call is needed because it also switches
    // the cache to workers.
    SetThumbnailSource(&IconMaker::FileThumbnail);
}

void WinCreateIcon::SetThumbnailSource(IconMaker::ThumbnailSource source) {
    // The new cache starts without a receiver, so AskOnWorkers has to follow each replacement or
    // thumbnails would be made on the main thread.
    thumbs_ = IconThumbnailCache(std::move(source));
    thumbs_.AskOnWorkers(this, [this] { Repaint(); });
}

WinCreateIcon::~WinCreateIcon() = default;

WinCreateIcon* WinCreateIcon::Shared() { return ImplicitInstance<WinCreateIcon>::Get(); }
WinCreateIcon* WinCreateIcon::Instance() { return ImplicitInstance<WinCreateIcon>::Open(); }

void WinCreateIcon::CreateControls() {
    preview_ = new PaintCanvas(this, [this](QPainter& g, int w, int h) { PaintPreview(g, w, h); });
    preview_->setObjectName(QStringLiteral("CaPreview"));
    preview_->setGeometry(21, 14, 256, 256);

    WinCreateIconMakeLabel(this, "Label4", MC::DrawingMethodOptional_c(), Qt::AlignLeft, QRect(288, 14, 146, 20));
    drawMethod_ = new QComboBox(this);
    drawMethod_->setObjectName(QStringLiteral("PMImgDrawMethod"));
    drawMethod_->setGeometry(313, 45, 173, 20);
    // Index 0 shows the whole picture and index 1 fills the area. Fill selects by index while
    // DrawMethodChanged compares the text, so the order and the texts must agree with both.
    drawMethod_->addItem(MC::DrawWholeImg());
    drawMethod_->addItem(MC::FillArea());

    WinCreateIconMakeLabel(this, "Label2", MC::ShadowSize_c(), Qt::AlignRight, QRect(288, 88, 86, 20));
    shadow_ = MakeSlider(this, "SlShadow", 100, QRect(386, 88, 100, 23));
    WinCreateIconMakeLabel(this, "Label3", MC::BorderWidth_c(), Qt::AlignRight, QRect(288, 123, 86, 20));
    border_ = MakeSlider(this, "SlFrameBorder", 50, QRect(386, 123, 100, 23));
    WinCreateIconMakeLabel(this, "Label1", MC::CornerRoundSize_c(), Qt::AlignRight, QRect(288, 158, 86, 20));
    corner_ = MakeSlider(this, "SlCounerRound", 500, QRect(386, 158, 100, 23));

    index_ = WinCreateIconMakeLabel(this, "LbPreviewIndex", QStringLiteral("0/0"), Qt::AlignRight, QRect(131, 279, 86, 20));
    prev_ = MakePageButton(this, "BBPrev", PicButtonBack(), QRect(227, 277, 25, 25));
    next_ = MakePageButton(this, "BBNext", PicButtonPrev(), QRect(251, 277, 25, 25));

    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton4"));
    cancel_->setGeometry(313, 282, 80, 20);
    // Keeps Cancel from becoming the default button when it has the focus, so Return still means
    // OK.
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(MC::OK(), this);
    ok_->setObjectName(QStringLiteral("PushButton3"));
    ok_->setGeometry(403, 282, 80, 20);
    ok_->setDefault(true);

    connect(shadow_, &QSlider::valueChanged, this, [this] { SliderChanged(shadow_, &IconMaker::ShadowSizePercent); });
    connect(border_, &QSlider::valueChanged, this,
            [this] { SliderChanged(border_, &IconMaker::FrameBorderPercent); });
    connect(corner_, &QSlider::valueChanged, this,
            [this] { SliderChanged(corner_, &IconMaker::CornerRoundPercent); });
    connect(drawMethod_, &QComboBox::currentIndexChanged, this, [this] { DrawMethodChanged(); });
    connect(prev_, &QToolButton::clicked, this, [this] { Page(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { Page(1); });
    connect(ok_, &QPushButton::clicked, this, [this] {
        isAnsOk_ = true;
        // Hiding the dialog ends exec() without emitting rejected, so the flag set above survives
        // for Answer.
        hide();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        isAnsOk_ = false;
        hide();
    });
    // Escape and the close button end the dialog as Cancel does.
    connect(this, &QDialog::rejected, this, [this] { isAnsOk_ = false; });
}

// Shared by the three sliders, which pass the setting to write as a member pointer. A position of
// 25 is stored as 2.5 percent.
void WinCreateIcon::SliderChanged(QSlider* slider, std::atomic<double> IconMaker::*setting) {
    if (!maker_) return;
    ((*maker_).*setting).store(slider->value() / 10.0);
    Repaint();
}

void WinCreateIcon::DrawMethodChanged() {
    if (!maker_) return;
    maker_->ShouldCover.store(drawMethod_->currentText() == MC::FillArea());
    Repaint();
}

void WinCreateIcon::Page(int64_t step) {
    const int64_t last = int64_t(targetFiles_.size()) - 1;
    const int64_t index = Math::BetweenInt(previewIndex_ + step, 0, last);
    // At either end the limited index does not move: with three files, index 2 plus 1 is 2 again,
    // and the thumbnails still belong to the previewed file.
    if (index != previewIndex_) thumbs_.Clear();
    previewIndex_ = index;
    index_->setText(QString::number(previewIndex_ + 1) + QLatin1Char('/') + QString::number(targetFiles_.size()));
    Repaint();
}

// Only schedules the painting, so several changes in a row can end in one new icon.
void WinCreateIcon::Repaint() { preview_->update(); }

KavioFileRef WinCreateIcon::GetPreviewEF() const {
    // Must come first, as the upper limit below would be -1 for an empty list.
    if (targetFiles_.empty()) return nullptr;
    const int64_t index = Math::BetweenInt(previewIndex_, 0, int64_t(targetFiles_.size()) - 1);
    return targetFiles_[size_t(index)];
}

bool WinCreateIcon::Fill(const std::vector<KavioFileRef>& files, IconMakerRef maker) {
    if (files.empty()) return false;
    targetFiles_ = files;
    previewIndex_ = 0;
    isAnsOk_ = false;
    thumbs_.Clear();
    if (!maker) maker = IconMaker::DefaultMaker();
    // Set while no maker is attached, so the change handlers write nothing.
    maker_.reset();
    drawMethod_->setCurrentIndex(maker->ShouldCover.load() ? 1 : 0);
    // The slider may show less than the maker holds: 2.55 becomes position 25, and values beyond
    // the slider's range stop at its end. With no maker attached this is not written back, so the
    // exact setting stays until the user moves that slider.
    corner_->setValue(SliderValue(maker->CornerRoundPercent.load()));
    border_->setValue(SliderValue(maker->FrameBorderPercent.load()));
    shadow_->setValue(SliderValue(maker->ShadowSizePercent.load()));
    index_->setText(QStringLiteral("1/") + QString::number(files.size()));
    maker_ = std::move(maker);
    Repaint();
    return true;
}

IconMakerRef WinCreateIcon::Answer() const { return isAnsOk_ ? maker_ : nullptr; }

IconMakerRef WinCreateIcon::ShowWithParentAndFiles(QWidget* parent, const std::vector<KavioFileRef>& files,
                                                   IconMakerRef maker) {
    if (!Fill(files, std::move(maker))) return nullptr;
    // The flags are passed along because setParent without them would turn the dialog into a plain
    // child widget inside the parent.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags());
    // Set before exec() shows the window, as a change of modality has no effect on a visible one.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    exec();
    return Answer();
}

QImage WinCreateIcon::RenderPreview() { return preview_->Render(); }

void WinCreateIcon::PaintPreview(QPainter& g, int width, int height) {
    if (!maker_) return;
    const KavioFileRef file = GetPreviewEF();
    if (!file) return; // the canvas stays cleared
    Picture icon;
    try {
        // This call is also what starts a missing thumbnail on its worker. An exception must not
        // leave a paint handler, so it is logged and the drawing goes on as if there were no icon.
        icon = maker_->CreateIconImg(file, kPreviewSide, thumbs_.Source());
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("WinCreateIcon.CaPreview_Paint"), e);
    }
    if (icon) {
        PicEditServices::PaintPicture(&g, icon, 1.0);
        g.setPen(QPen(kGrey, 1));
        g.setBrush(Qt::NoBrush);
        // The half pixel puts the one-pixel pen exactly on the outermost pixels: at width 256 the
        // line runs from 0.5 to 255.5 and covers columns 0 and 255.
        g.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
        return;
    }
    // Asked only after CreateIconImg, which may just have begun the loading; before it, the first
    // painting would report a failure.
    if (thumbs_.Loading()) {
        g.setPen(kGrey);
        GraphicsUtil::DrawStringLine(g, MC::Loading_r(), 0, int(std::trunc(height / 2.0)), width, 1);
        return;
    }
    // No icon and nothing on its way: the file's ordinary icon stands in the middle, at 96 on a
    // canvas of 256, with the message below it at 212.
    file->PlotIcon(g, int(std::trunc((width - 64) / 2.0)), int(std::trunc((height - 64) / 2.0)), 64, 64, 0);
    g.setPen(kGrey);
    GraphicsUtil::DrawStringLine(g, MC::Msg_CannotCreateIcon(), 0, int(std::trunc(height / 2.0 + 64 + 20)), width,
                                 1);
}

} // namespace kavio
