/*
 * Feeds the settings on screen into a PictureResizer and shows what it makes of a chosen picture.
 * PushButton1_Action loads OrgP, fills the fields, builds the preview and ends in UpdateResize,
 * which copies the controls into Resizer, writes the result labels and hands ResP to the view.
 * Between updates the two fields are the only store of the wanted size: PopUnit_Change rewrites
 * their text and leaves Resizer alone. UpdateResize uses Resizer unchecked, so Event_Open must
 * have run before a source can be opened.
 */
#include "devtools/testbench/WinDebugSandbox_PicResizer.h"

#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/OpenDialog.h"
#include "runtime/PlainText.h"
#include "runtime/script/ScriptText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <cmath>

namespace kavio {

namespace {

const QColor kResizerGrey(0x80, 0x80, 0x80);

// A field read as the runtime's Val reads a text.
double ResizerFieldValue(const QLineEdit* field) { return script::TextValue(field->text().toUtf8()); }

// A number written back as the runtime writes a floating-point number.
QString ResizerNumberText(double value) { return QString::fromUtf8(script::DoubleText(value)); }

// The caller gives only the horizontal alignment; vertical centring is added here. The returned
// pointer matters just for the four size labels, whose text changes later.
QLabel* ResizerLabel(QWidget* parent, const QString& text, const QRect& geometry, Qt::Alignment align,
                     bool bold = false) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(align | Qt::AlignVCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QComboBox* ResizerPopup(QWidget* parent, const QStringList& items, const QRect& geometry) {
    auto* popup = new QComboBox(parent);
    popup->addItems(items);
    popup->setGeometry(geometry);
    popup->setCurrentIndex(0);
    return popup;
}

QPushButton* ResizerButton(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

} // namespace

WinDebugSandbox_PicResizer* WinDebugSandbox_PicResizer::Shared() {
    return ImplicitInstance<WinDebugSandbox_PicResizer>::Get();
}
WinDebugSandbox_PicResizer* WinDebugSandbox_PicResizer::Instance() {
    return ImplicitInstance<WinDebugSandbox_PicResizer>::Open();
}

WinDebugSandbox_PicResizer::WinDebugSandbox_PicResizer() {
    PictureBench::SetUpWindow(this, MC::Bench_Resize(), 540, 649, false);
    CreateControls();
    Event_Open();
}

WinDebugSandbox_PicResizer::~WinDebugSandbox_PicResizer() = default;

void WinDebugSandbox_PicResizer::CreateControls() {
    // In tab order.
    canSource_ = new PictureBench::Canvas(this);
    canSource_->setGeometry(20, 44, 131, 103);
    // The backdrop is looked up at each paint, so replacing sourceBackdrop_ takes no more than an
    // update() of the canvas. While it is null nothing is drawn.
    canSource_->OnPaint = [this](QPainter& g) {
        if (sourceBackdrop_) g.drawImage(QPoint(0, 0), sourceBackdrop_->Image());
    };
    // Made this early although it sits at the bottom of the window: Qt takes the tab order from
    // the order of creation, so moving a control's creation changes the keyboard order.
    pushButton1_ = ResizerButton(this, QStringLiteral("Open"), QRect(440, 609, 80, 20));
    // UpdateResize casts the chosen index straight to eResizeMethod, so the order of these items
    // decides which method each one selects.
    popResizeMethod_ = ResizerPopup(this, {QStringLiteral("FitInBox"), QStringLiteral("MaxBox"), QStringLiteral("MinBox")},
                                    QRect(347, 39, 173, 20));
    const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;
    ResizerLabel(this, QStringLiteral("ResizeMethod :"), QRect(219, 44, 116, 20), right);
    ResizerLabel(this, QStringLiteral("ClipMethod :"), QRect(219, 75, 116, 20), right);
    ResizerLabel(this, QStringLiteral("Unit :"), QRect(219, 106, 116, 20), right);
    ResizerLabel(this, QStringLiteral("Width :"), QRect(219, 137, 116, 20), right);
    ResizerLabel(this, QStringLiteral("Height :"), QRect(219, 168, 116, 20), right);
    // Cast by index to eClipMethod in the same way; items must not be reordered on their own.
    popClipMethod_ = ResizerPopup(this, {QStringLiteral("None"), QStringLiteral("Trim"), QStringLiteral("Extend")},
                                  QRect(347, 69, 173, 20));
    // Index 0 and index 1 are tested by number in both PopUnit_Change and UpdateResize.
    popUnit_ = ResizerPopup(this, {QStringLiteral("px"), QStringLiteral("%")}, QRect(347, 100, 173, 20));
    tfWidth_ = new QLineEdit(this);
    tfWidth_->setGeometry(347, 132, 80, 22);
    tfHeight_ = new QLineEdit(this);
    tfHeight_->setGeometry(347, 163, 80, 22);
    ResizerLabel(this, QStringLiteral("Setting : "), QRect(219, 12, 116, 20), left, true);
    ResizerLabel(this, QStringLiteral("Source : "), QRect(20, 12, 116, 20), left, true);
    stSourceWidth_ = ResizerLabel(this, QStringLiteral("Width : -"), QRect(35, 154, 116, 20), right);
    stSourceHeight_ = ResizerLabel(this, QStringLiteral("Height : -"), QRect(35, 176, 116, 20), right);
    ResizerLabel(this, QStringLiteral("Result :"), QRect(20, 219, 116, 20), left, true);

    canResult_ = new MivoImgView(this);
    canResult_->setGeometry(20, 242, 500, 355);
    canResult_->EnableModeZoom = true;
    canResult_->EnableModeScroll = true;
    canResult_->EnableModeSelect = true;
    canResult_->BackgroundColor = kResizerGrey;
    canResult_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    canResult_->GuideX = -1;
    canResult_->GuideY = -1;
    canResult_->SetShowGuideAlways(false);

    stResultWidth_ = ResizerLabel(this, QStringLiteral("Width : -"), QRect(20, 609, 172, 20), left);
    stResultHeight_ = ResizerLabel(this, QStringLiteral("Height : -"), QRect(204, 609, 184, 20), left);
    pushButton2_ = ResizerButton(this, QStringLiteral("Update"), QRect(439, 197, 80, 20));

    slider1_ = new QSlider(Qt::Horizontal, this);
    slider1_->setGeometry(115, 218, 100, 16);
    // The range has to be set before the value: a new QSlider ends at 99 and would clamp 100.
    slider1_->setRange(10, 200);
    slider1_->setValue(100);
    slider1_->setSingleStep(1);
    slider1_->setPageStep(20);
    // With tracking on, valueChanged fires during the drag, so the zoom follows the handle.
    slider1_->setTracking(true);

    // Connected last, so filling the menus and setting the slider above runs no handler.
    connect(pushButton1_, &QPushButton::clicked, this, &WinDebugSandbox_PicResizer::PushButton1_Action);
    connect(pushButton2_, &QPushButton::clicked, this, &WinDebugSandbox_PicResizer::UpdateResize);
    connect(popUnit_, &QComboBox::currentIndexChanged, this, &WinDebugSandbox_PicResizer::PopUnit_Change);
    connect(slider1_, &QSlider::valueChanged, this, &WinDebugSandbox_PicResizer::Slider1_ValueChanged);
}

void WinDebugSandbox_PicResizer::Event_Open() {
    // Starting values only: each update overwrites the width and height, and also the methods and
    // the unit as long as the menus have a selection.
    Resizer = std::make_unique<PictureResizer>(100, 100, PictureResizer::Stretch, PictureResizer::Percent,
                                               PictureResizer::None);
}

void WinDebugSandbox_PicResizer::PushButton1_Action() {
    const FolderItem chosen = OpenDialog().ShowModal();
    if (chosen.IsNull()) return;
    Picture picture = OSLib::OpenAsPictureByCoreGraphics(chosen);
    if (!picture) return;
    // The source is replaced only once the new picture has been read, so both returns above leave
    // the earlier source, fields and result as they were.
    OrgP = picture;
    ResP.reset();

    const QString w = QString::number(picture->Width()), h = QString::number(picture->Height());
    stSourceWidth_->setText(QStringLiteral("Width : ") + w + QStringLiteral("px"));
    stSourceHeight_->setText(QStringLiteral("Height : ") + h + QStringLiteral("px"));
    // Always the pixel size, whatever unit is chosen.
    tfWidth_->setText(w);
    tfHeight_->setText(h);

    // The preview: fitted whole into the source canvas, centred on a picture
    // of the canvas's size; none when the resizer refuses it.
    PictureResizer preview(100, 100, PictureResizer::Stretch, PictureResizer::Percent, PictureResizer::None);
    // These four assignments replace what the constructor was given. A local resizer is used so
    // that the settings held in Resizer are not disturbed by the preview.
    preview.ResizeMethod = PictureResizer::Fit;
    preview.Unit = PictureResizer::Pixel;
    preview.Width = canSource_->width();
    preview.Height = canSource_->height();
    sourceBackdrop_ = preview.Resize(picture);
    canSource_->update();

    // Must come last, as it reads OrgP and the fields set above.
    UpdateResize();
}

void WinDebugSandbox_PicResizer::PopUnit_Change(int index) {
    // The conversion needs the source's size: without a source the fields
    // stay as typed.
    if (!OrgP) return;
    // The index is the new unit while the fields still hold numbers in the old one. With a source
    // 800 wide, 400 px becomes round(400 / 800 * 100) = 50 %, and going back gives round(50 * 0.01
    // * 800) = 400 px. Rounding can lose the original: 333 px is 41.625 %, written as 42 %, which
    // returns as 336 px.
    const double sw = OrgP->Width(), sh = OrgP->Height();
    const double w = ResizerFieldValue(tfWidth_), h = ResizerFieldValue(tfHeight_);
    if (index == 0) {
        tfWidth_->setText(ResizerNumberText(std::round(w * 0.01 * sw)));
        tfHeight_->setText(ResizerNumberText(std::round(h * 0.01 * sh)));
    } else if (index == 1) {
        tfWidth_->setText(ResizerNumberText(std::round(w / sw * 100)));
        tfHeight_->setText(ResizerNumberText(std::round(h / sh * 100)));
    }
}

void WinDebugSandbox_PicResizer::Slider1_ValueChanged(int value) {
    // The slider counts in percent and the view takes a factor, so 50 becomes 0.5. Only the
    // display changes; ResP is not made again.
    canResult_->SetResizeScale(double(value) * 0.01);
    canResult_->Redraw();
}

void WinDebugSandbox_PicResizer::UpdateResize() {
    if (!OrgP) return;

    // The menus by index; "px" is the resizer's unit 1 and "%" its unit 0.
    const int method = popResizeMethod_->currentIndex();
    // A menu with nothing selected reports -1, which is no method; the resizer then keeps the one
    // it had.
    if (method >= 0) Resizer->ResizeMethod = PictureResizer::eResizeMethod(method);
    const int clip = popClipMethod_->currentIndex();
    if (clip >= 0) Resizer->ClipMethod = PictureResizer::eClipMethod(clip);
    const int unit = popUnit_->currentIndex();
    // Mapped by hand because the menu order is the reverse of the enum's numbers; a cast as for
    // the other two menus would swap the units.
    if (unit == 0)
        Resizer->Unit = PictureResizer::Pixel;
    else if (unit == 1)
        Resizer->Unit = PictureResizer::Percent;
    Resizer->Width = ResizerFieldValue(tfWidth_);
    Resizer->Height = ResizerFieldValue(tfHeight_);

    // The labels come first, so they show sizes the resizer then refuses.
    Coordinates::sSize canvas, image;
    // Works from the settings stored just above, so it must follow them. It fills both sizes by
    // reference, the canvas shown first and the image in brackets: a canvas 300 wide with an image
    // 200 wide reads "Width : 300px (200px)".
    Resizer->GetSizeFor(OrgP, canvas, image);
    stResultWidth_->setText(QStringLiteral("Width : ") + QString::number(canvas.w) + QStringLiteral("px (") +
                            QString::number(image.w) + QStringLiteral("px)"));
    stResultHeight_->setText(QStringLiteral("Height : ") + QString::number(canvas.h) + QStringLiteral("px (") +
                             QString::number(image.h) + QStringLiteral("px)"));

    ResP = Resizer->Resize(OrgP);
    const bool refused = !ResP;
    // The placeholder takes the size of the view. From here on ResP is not null, which the painter
    // below relies on.
    if (refused) ResP = MPicMng::NewMPicture(canResult_->width(), canResult_->height(), 32, 1, 1);
    {
        // The braces end the painter before the picture goes to the view; a QPainter should no
        // longer be active on an image that others use.
        QPainter g(&ResP->Image());
        if (refused) {
            g.setPen(kResizerGrey);
            // The point is the start of the text's baseline, not its top left corner.
            g.drawText(QPointF(20, 30), QStringLiteral("No Image"));
        }
        // Drawn into ResP itself, for a result and a placeholder alike, so the frame is part of
        // the picture and is zoomed with it.
        PictureBench::FrameRect(g, 0, 0, ResP->Width(), ResP->Height(), kResizerGrey);
    }
    canResult_->SetImage(ResP);
    canResult_->Redraw();
}

} // namespace kavio
