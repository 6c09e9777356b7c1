/*
 * Lays out a settings dialog by hand, fills it from a stored dictionary and redraws a small
 * preview when a control changes. The angle field, the check box and the colour well lead to
 * DrawPreview, which turns the cached copy from Reduced() and asks the canvas to repaint;
 * Canvas1_Paint then only draws the finished image. The dictionary is written on opening and on
 * OK, so its UserSelectedOK entry tells a caller how the dialog was left.
 */
#include "picture/dialogs/WinPicEdit_Turn.h"

#include "folderview/tabs/ColorWell.h"
#include "messages/MC.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PicEditServices.h"
#include "runtime/PlainText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kR = QStringLiteral("R");
const QString kResize = QStringLiteral("Resize");
const QString kBackC = QStringLiteral("BackC");
const QString kUserSelectedOK = QStringLiteral("UserSelectedOK");
const QString kEditFunctionName = QStringLiteral("EditFunctionName");

const Color kBlack{0, 0, 0, 255};

} // namespace

WinPicEdit_Turn::WinPicEdit_Turn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinPicEdit_Turn"));
    setWindowTitle(MC::Act_RotateImg());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(373, 306);
    CreateControls();
    Event_Open();
}

WinPicEdit_Turn::~WinPicEdit_Turn() = default;

// The signals are connected last, so filling the controls here sets off no preview while some of
// them are still missing.
void WinPicEdit_Turn::CreateControls() {
    canvas_ = new DialogCanvas(this, [this](QPainter& g, int w, int h) { Canvas1_Paint(g, w, h); });
    canvas_->setObjectName(QStringLiteral("Canvas1"));
    canvas_->setGeometry(14, 14, kCanvasWidth, kCanvasHeight);

    angleLabel_ = PlainText::NewLabel(MC::Angle_c(), this);
    angleLabel_->setObjectName(QStringLiteral("StaticText1"));
    angleLabel_->setGeometry(228, 14, 131, 20);
    angle_ = new QLineEdit(QStringLiteral("0.0"), this);
    angle_->setObjectName(QStringLiteral("EFAngle"));
    angle_->setGeometry(228, 38, 80, 22);

    wellLabel_ = PlainText::NewLabel(MC::Background_c(), this);
    wellLabel_->setObjectName(QStringLiteral("StaticText2"));
    wellLabel_->setGeometry(228, 74, 131, 20);
    well_ = new ColorWell(this);
    well_->setObjectName(QStringLiteral("CanBGColor"));
    well_->setGeometry(228, 98, 48, 24);
    well_->SelColor = bgColor_.ToQColor();

    resize_ = new QCheckBox(MC::AdjustCanvasSize(), this);
    resize_->setObjectName(QStringLiteral("CBReSize"));
    resize_->setGeometry(14, 218, 345, 20);

    separator_ = new QFrame(this);
    separator_->setObjectName(QStringLiteral("Separator1"));
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    separator_->setGeometry(14, 250, 345, 4);

    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton2"));
    cancel_->setGeometry(179, 266, 86, 26);
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(MC::Execute(), this);
    ok_->setObjectName(QStringLiteral("PushButton1"));
    ok_->setGeometry(273, 266, 86, 26);
    ok_->setDefault(true);

    // Every change of the angle, typed or set, redraws the preview; so do
    // the check box (set or clicked) and a colour from the well.
    connect(angle_, &QLineEdit::textChanged, this, [this] { DrawPreview(); });
    connect(resize_, &QCheckBox::toggled, this, [this] { DrawPreview(); });
    connect(well_, &ColorWell::Change, this, [this] { CanBGColor_Change(); });
    connect(ok_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { hide(); });
}

void WinPicEdit_Turn::Event_Open() {
    settingDict_ = PicEditPrefCenter::GetDict(SettingName());
    if (settingDict_) {
        // Setting a control to a new value fires its signal, so DrawPreview may already run here,
        // before the colour below is taken. The draw in SetParmPreviewPic later shows all settings
        // together.
        resize_->setChecked(settingDict_->Lookup(kResize, false).BooleanValue());
        bgColor_ = settingDict_->Lookup(kBackC, kBlack).ColorValue();
        angle_->setText(settingDict_->Lookup(kR, 0.0).StringValue());
        // Cleared on opening, so that leaving by any way but OK reads as a refusal.
        settingDict_->SetValue(kUserSelectedOK, false);
    } else {
        settingDict_ = Dictionary::Create();
        settingDict_->SetValue(kR, 0.0);
        settingDict_->SetValue(kResize, false);
        settingDict_->SetValue(kBackC, kBlack);
        settingDict_->SetValue(kUserSelectedOK, false);
        settingDict_->SetValue(kEditFunctionName, SettingName());
        PicEditPrefCenter::SetDict(SettingName(), settingDict_);
    }
    // The well opens on the remembered colour; typing replaces the angle.
    well_->SelColor = bgColor_.ToQColor();
    well_->update();
    angle_->selectAll();
    angle_->setFocus();
}

// Cuts off the fraction first, then takes the remainder: 725.8 gives 725 and then 5, and
// 1000000000000 gives 280. Infinity and NaN answer 0, because their conversion to int would be
// undefined.
int WinPicEdit_Turn::ParseAngle(const QString& text) {
    const double value = std::trunc(Variant(text).DoubleValue());
    if (!std::isfinite(value)) return 0;
    // The remainder of the whole number, sign kept: exact for every double,
    // so numbers beyond 32 bits need no conversion first.
    return int(std::fmod(value, 360.0));
}

// Takes the smaller of the two ratios so that both sides fit. For 4000 × 3000 in 200 × 190 the
// ratios are 0.05 and about 0.063, which gives 200 × 150. For 10000 × 10 the height comes to 0.2,
// is cut to 0 and raised to 1. An empty picture gets the whole canvas.
QSize WinPicEdit_Turn::ReducedSize(int64_t width, int64_t height, int canvasWidth, int canvasHeight) {
    if (width < 1 || height < 1) return QSize(canvasWidth, canvasHeight);
    const float k = float(std::min(double(canvasWidth) / double(width), double(canvasHeight) / double(height)));
    const auto side = [k](int64_t n) { return std::max(1, int(std::trunc(double(n) * double(k)))); };
    return QSize(side(width), side(height));
}

// The reference is to the cached member and holds until SetParmPreviewPic resets it. Without a
// picture the result is a frame of the canvas's size, cached too.
const Picture& WinPicEdit_Turn::Reduced() {
    if (reduced_) return reduced_;
    const QSize size = parmPreviewPic_ ? ReducedSize(parmPreviewPic_->Width(), parmPreviewPic_->Height(),
                                                     canvas_->width(), canvas_->height())
                                       : canvas_->size();
    Picture s = MPicMng::NewMPicture(size.width(), size.height(), 32, 1, 1);
    QImage& image = s->Image();
    QPainter g(&image);
    // The red frame along the edges, one pixel wide.
    const QColor red(0xFF, 0, 0);
    const int w = size.width(), h = size.height();
    g.fillRect(QRect(0, 0, w, 1), red);
    g.fillRect(QRect(0, h - 1, w, 1), red);
    g.fillRect(QRect(0, 0, 1, h), red);
    g.fillRect(QRect(w - 1, 0, 1, h), red);
    // A side of 1 or 2 pixels is all frame and leaves no room inside.
    if (parmPreviewPic_ && w > 2 && h > 2) {
        // Scaled once per picture, smoothly (area-averaging), into the frame.
        const QImage inside = parmPreviewPic_->Image().scaled(w - 2, h - 2,
                                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        g.drawImage(1, 1, inside);
    }
    // The painter must let go of the image before the picture is moved into the cache.
    g.end();
    reduced_ = std::move(s);
    return reduced_;
}

void WinPicEdit_Turn::DrawPreview() {
    const int angle = ParseAngle(angle_->text());
    const float radians = float(PicEditServices::ChangeAngleToRadian(angle));
    Picture turned = PicEditServices::TurnPictureWithRadian(Reduced(), radians, resize_->isChecked(), bgColor_);
    if (!turned) return; // the old preview stays
    previewOfResult_ = std::move(turned);
    canvas_->update();
}

void WinPicEdit_Turn::Canvas1_Paint(QPainter& g, int width, int height) {
    // The canvas is cleared to the window's background before each paint.
    if (!previewOfResult_) return;
    const QImage& image = previewOfResult_->Image();
    // Centres the image; one larger than the canvas gets a negative offset. A 150 × 200 image on a
    // 200 × 190 canvas is drawn at (25, −5).
    g.drawImage(QPointF((width - image.width()) * 0.5, (height - image.height()) * 0.5), image);
}

// DrawPreview takes the colour from bgColor_, not from the well, so the member is updated first.
void WinPicEdit_Turn::CanBGColor_Change() {
    bgColor_ = Color::FromQColor(well_->SelColor);
    DrawPreview();
}

void WinPicEdit_Turn::PushButton1_Action() {
    // Stores the reduced whole number, not the typed text: 370.5 is remembered as 10.
    settingDict_->SetValue(kR, ParseAngle(angle_->text()));
    settingDict_->SetValue(kResize, resize_->isChecked());
    settingDict_->SetValue(kBackC, bgColor_);
    settingDict_->SetValue(kUserSelectedOK, true);
    PicEditPrefCenter::SetDict(SettingName(), settingDict_);
    hide();
}

void WinPicEdit_Turn::SetParmPreviewPic(const Picture& picture) {
    parmPreviewPic_ = picture;
    // Without this reset Reduced() would go on answering the copy of the previous picture.
    reduced_.reset();
    DrawPreview();
}

void WinPicEdit_Turn::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    // Returns when the dialog is hidden. The result code is dropped, since OK hides the dialog
    // just as Cancel does; UserSelectedOK holds the answer.
    exec();
}

// The copy comes from a round trip through the archived form, so a caller's changes don't reach
// settingDict_.
DictionaryRef WinPicEdit_Turn::GetSettingDict() {
    return PicEditOutLink::InitDict(PicEditOutLink::ArchiveDict(settingDict_));
}

void WinPicEdit_Turn::Close() { close(); }

} // namespace kavio
