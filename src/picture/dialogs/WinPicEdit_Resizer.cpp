/*
 * Lets the user choose how a picture is resized and shows the outcome live. Edits to the controls
 * lead to UpdateSetting, which copies the front tab's values into the record rs_, asks it for the
 * resulting sizes, and passes them to the labels, the OK button and DrawPreview. The constructor
 * builds the controls and runs Init, which fills rs_ and settingDict_; Prepare must then supply a
 * source before UpdateSetting does anything. OK archives rs_ into settingDict_ and stores it, and
 * GetSettingDict adds the tab and the window's place when the settings are asked for.
 */
#include "picture/dialogs/WinPicEdit_Resizer.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/ScreenSource.h"
#include "core/util/Helpers.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "runtime/PlainText.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("WinPicEdit_Resizer");
// These three are keys of the settings dictionary: Init reads them, PBOK_Action and GetSettingDict
// write them. A changed spelling would leave settings already stored unread.
const QString kResizer = QStringLiteral("Resizer");
const QString kTab = QStringLiteral("TPSettingValue");
const QString kPlace = QStringLiteral("WindowPosition");

// The runtime's reading of a field: the number its text starts with, 0 for none.
double FieldValue(const QLineEdit* field) { return Variant(field->text()).DoubleValue(); }

// A whole number as plain digits.
QString PlainDigits(double value) {
    // Below 9e15 a double holds whole numbers exactly and fits int64_t; the cast drops a fraction,
    // so 12.7 gives "12". Infinities, NaN and huge values take the other path, because casting a
    // value out of range is undefined.
    if (std::isfinite(value) && std::fabs(value) < 9e15) return QString::number(int64_t(value));
    return QString::number(value, 'f', 0);
}

// "501px (50.05%)": the side and its share of the source side, at most two
// decimals, no trailing zeros.
QString ResultText(int64_t side, int64_t sourceSide) {
    // Scaling by 10000 before rounding keeps two decimals of the percentage: 501 of 1001 gives
    // 5004.995, rounded to 5005, then 50.05.
    const double percent = std::round(double(side) / double(sourceSide) * 10000.0) / 100.0;
    // The fixed two decimals guarantee a dot, so trimming zeros stops there: "100.00" becomes
    // "100." and then "100", with the zeros before the dot untouched.
    QString text = QString::number(percent, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QString::number(side) + QStringLiteral("px (") + text + QStringLiteral("%)");
}

// The role depends on the widget: labels take their text colour from WindowText, line edits from
// Text.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, bool valid) {
    QPalette p = widget->palette();
    p.setColor(role, valid ? QColor(0, 0, 0) : QColor(255, 0, 0));
    widget->setPalette(p);
}

// A label; a size given is in the layout's points of 1/72 inch, which are
// this window's pixels (a 44-pixel caption holds "Width:" at 11 pixels).
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment align, int points = 0) {
    // A size of 0 keeps the label's own font. Vertical centring is added to whatever alignment is
    // passed, so a caller wanting top alignment must set it again afterwards.
    auto* l = PlainText::NewLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    if (points > 0) {
        QFont f = l->font();
        f.setPixelSize(points);
        l->setFont(f);
    }
    return l;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QRect& rect) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    f->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setGeometry(rect);
    return f;
}

// A null picture gives an empty icon, leaving the button blank.
QIcon IconOf(const Picture& picture) {
    return picture ? QIcon(QPixmap::fromImage(picture->Image())) : QIcon();
}

// The lock bracket: grey lines along the top, the bottom and the right edge
// of the canvas, transparent elsewhere (open to the left).
QImage LockBracket(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before the three edges are
    // drawn.
    image.fill(Qt::transparent);
    const QColor grey(80, 80, 80);
    QPainter g(&image);
    g.fillRect(QRect(0, 0, w, 2), grey);
    g.fillRect(QRect(0, h - 2, w, 2), grey);
    g.fillRect(QRect(w - 2, 0, 2, h), grey);
    return image;
}

// The source reduced to fit the main screen (never enlarged): the preview
// never shows more pixels than a screen holds.
Picture ReducedForPreview(const Picture& source) {
    // A null source stays null, which DrawPreview answers with an empty preview.
    if (!source) return nullptr;
    const Screens::Screen screen = Screens::Main();
    // The box is at least 1024 by 768, whatever smaller size the screen reports.
    const int64_t boxW = std::max<int64_t>(screen.frame.w, 1024), boxH = std::max<int64_t>(screen.frame.h, 768);
    const double w = source->Width(), h = source->Height();
    if (w <= double(boxW) && h <= double(boxH)) return source;
    // The smaller factor makes both sides fit and keeps the proportions: 6000 x 3000 on a 1920 x
    // 1080 screen gives min(0.32, 0.36), so 1920 x 960.
    const double k = std::min(double(boxW) / w, double(boxH) / h);
    // A very thin source could round to 0 on its short side; one pixel is kept, since scaling to
    // an empty size gives a null image.
    const int rw = std::max(1, int(std::lround(w * k))), rh = std::max(1, int(std::lround(h * k)));
    QImage reduced = source->Image().scaled(rw, rh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // If scaling yields no image, the preview works from the full source instead.
    return reduced.isNull() ? source : PictureObject::FromImage(std::move(reduced));
}

} // namespace

// The order matters: Relayout uses the controls CreateControls makes, and Init switches tabs and
// places the window. The resize before the controls exist does no harm, because Qt holds a hidden
// widget's resize event back until the first show.
WinPicEdit_Resizer::WinPicEdit_Resizer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinPicEdit_Resizer"));
    setWindowTitle(MC::Act_AdjustSize());
    // No close, zoom or full-screen button: only OK or Cancel dismiss it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(32000, 32000);
    resize(kMinWidth, kMinHeight);
    CreateControls();
    Relayout();
    Init();
}

WinPicEdit_Resizer::~WinPicEdit_Resizer() = default;

// ---------------------------------------------------------------- controls

void WinPicEdit_Resizer::CreateControls() {
    preview_ = new MivoImgView(this);
    preview_->setObjectName(QStringLiteral("IVPreview"));
    preview_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    preview_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    preview_->GuideX = -1;
    preview_->GuideY = -1;
    preview_->SetShowGuideAlways(false);
    preview_->EnableModeZoom = false;
    preview_->EnableModeScroll = false;
    preview_->EnableModeSelect = false;
    // Every press is taken: clicks on the preview do nothing.
    preview_->SetMouseDownHandler([](int64_t, int64_t) { return true; });
    connect(preview_, &MivoImgView::Paint, this, [this](QPainter& g) { PaintResultFrame(g); });

    ok_ = new QPushButton(MC::OK(), this);
    ok_->setObjectName(QStringLiteral("PBOK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton2"));
    // In a dialog a focused button with auto-default becomes the one Enter presses; switching it
    // off keeps Enter on OK.
    cancel_->setAutoDefault(false);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TPSetting"));
    // The order of the pages fixes their indexes: 0 is the maximum size, 1 is width and height.
    // UpdateSetting, ResetSetting and the stored tab value rely on these numbers.
    tabs_->addTab(CreateMaxSizePage(), MC::SpecMaxSize());
    tabs_->addTab(CreateSizePage(), MC::SpecWAndH());

    headingAfter_ = MakeLabel(this, "StaticText10", MC::AfterResize(), Qt::AlignLeft, 11);
    headingOriginal_ = MakeLabel(this, "StaticText11", MC::Original(), Qt::AlignLeft, 11);
    for (QLabel* heading : {headingAfter_, headingOriginal_}) {
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
    }
    sourceWidthCaption_ = MakeLabel(this, "StaticText12", MC::Width_c(), Qt::AlignRight, 11);
    sourceHeightCaption_ = MakeLabel(this, "StaticText13", MC::Height_c(), Qt::AlignRight, 11);
    sourceWidth_ = MakeLabel(this, "STSourceWidth", QString(), Qt::AlignLeft, 11);
    sourceHeight_ = MakeLabel(this, "STSourceHeight", QString(), Qt::AlignLeft, 11);
    resizedWidthCaption_ = MakeLabel(this, "StaticText121", MC::Width_c(), Qt::AlignRight, 11);
    resizedHeightCaption_ = MakeLabel(this, "StaticText131", MC::Height_c(), Qt::AlignRight, 11);
    resizedWidth_ = MakeLabel(this, "STResizedWidth", QString(), Qt::AlignLeft, 11);
    resizedHeight_ = MakeLabel(this, "STResizedHeight", QString(), Qt::AlignLeft, 11);
    previewScaleLabel_ = MakeLabel(this, "STPreviewScale", QString(), Qt::AlignRight, 10);
    {
        QFont f = previewScaleLabel_->font();
        f.setItalic(true);
        previewScaleLabel_->setFont(f);
        QPalette p = previewScaleLabel_->palette();
        p.setColor(QPalette::WindowText, QColor(0x3F, 0x3F, 0x3F));
        previewScaleLabel_->setPalette(p);
    }

    // Both buttons end in hide(), which ends the modal loop without emitting rejected, so the
    // answer set just before it stands.
    connect(ok_, &QPushButton::clicked, this, [this] { PBOK_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
    // Escape and a window manager's close end the dialog as Cancel does.
    connect(this, &QDialog::rejected, this, [this] { isAnsOk_ = false; });
    // Connected after the pages are in, because adding the first one already changes the current
    // tab and would call the handler during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { TPSetting_Change(); });
}

QWidget* WinPicEdit_Resizer::CreateMaxSizePage() {
    // The page starts without a parent; addTab in CreateControls takes it over, and with it the
    // controls made here.
    auto* page = new QWidget;
    MakeLabel(page, "StaticText1", MC::MaxSize_c(), Qt::AlignRight)->setGeometry(6, 22, 92, 22);
    presets_ = new QComboBox(page);
    presets_->setObjectName(QStringLiteral("CmSizeMaxSel"));
    presets_->setEditable(true);
    presets_->setFocusPolicy(Qt::NoFocus);
    presets_->addItems({QStringLiteral("1024"), QStringLiteral("640"), QStringLiteral("512"), QStringLiteral("180"),
                        QStringLiteral("128")});
    presets_->setCurrentIndex(0);
    presets_->setGeometry(102, 22, 117, 22);
    // The field lies over the combo box's text part, leaving its arrow.
    maxSize_ = MakeField(page, "CmSizeMax", QRect(102, 22, 97, 22));
    maxSize_->raise();
    MakeLabel(page, "StaticText2", QStringLiteral("px"), Qt::AlignLeft)->setGeometry(224, 22, 30, 22);

    // textActivated comes from the user's choice and not from setCurrentIndex, so filling the list
    // copies nothing. Picking the current entry again copies it once more.
    connect(presets_, &QComboBox::textActivated, this, [this] { CmSizeMaxSel_Change(); });
    // textChanged also fires when the program calls setText, unlike textEdited; that is why the
    // handlers test the keyboard focus.
    connect(maxSize_, &QLineEdit::textChanged, this, [this] { CmSizeMax_TextChange(); });
    return page;
}

QWidget* WinPicEdit_Resizer::CreateSizePage() {
    auto* page = new QWidget;
    MakeLabel(page, "StaticText3", MC::Width_c(), Qt::AlignRight)->setGeometry(6, 20, 60, 22);
    width_ = MakeField(page, "TFWidth", QRect(70, 20, 80, 22));
    MakeLabel(page, "StaticText4", MC::Height_c(), Qt::AlignRight)->setGeometry(6, 54, 60, 22);
    height_ = MakeField(page, "TFHeight", QRect(70, 54, 80, 22));

    lockBracketImage_ = LockBracket(14, 42);
    lockBracket_ = new DialogCanvas(page, [this](QPainter& g, int, int) { g.drawImage(0, 0, lockBracketImage_); });
    lockBracket_->setObjectName(QStringLiteral("CanLock"));
    // The bracket spans y 29 to 71, so it starts beside the width field (20 to 42) and ends beside
    // the height field (54 to 76).
    lockBracket_->setGeometry(154, 10 + 19, 14, 42);
    lock_ = new QToolButton(page);
    lock_->setObjectName(QStringLiteral("BBLock"));
    lock_->setCheckable(true);
    lock_->setChecked(true);
    // The lock takes no focus on a click, so the size field being typed in keeps it and still
    // reacts to the next key.
    lock_->setFocusPolicy(Qt::NoFocus);
    lock_->setIcon(IconOf(PicLock()));
    lock_->setGeometry(172, 39, 23, 23);
    unit_ = new QComboBox(page);
    unit_->setObjectName(QStringLiteral("PopUnit"));
    // The unit is told by index throughout: 0 is pixels, 1 is percent.
    unit_->addItems({QStringLiteral("px"), QStringLiteral("%")});
    unit_->setGeometry(200, 39, 64, 22);

    triangle_ = new QToolButton(page);
    triangle_->setObjectName(QStringLiteral("DTOption"));
    triangle_->setCheckable(true);
    triangle_->setAutoRaise(true);
    triangle_->setArrowType(Qt::RightArrow);
    triangle_->setFocusPolicy(Qt::NoFocus);
    triangle_->setGeometry(8, 96, 18, 18);
    optionCaption_ = MakeLabel(page, "StaticText9", MC::DrawingMethodOptional_c(), Qt::AlignLeft);
    {
        QFont f = optionCaption_->font();
        f.setBold(true);
        optionCaption_->setFont(f);
    }
    optionCaption_->setGeometry(30, 95, 240, 20);
    // A QLabel has no click signal, so eventFilter watches its mouse presses.
    optionCaption_->installEventFilter(this);

    options_ = new QStackedWidget(page);
    options_->setObjectName(QStringLiteral("PPOption"));
    options_->setGeometry(12, 120, 248, 149);
    auto* methodsPage = new QWidget;
    methods_ = new QButtonGroup(this);
    const QString captions[] = {MC::FitToCanvas(), MC::DrawWholeImg_FixRate(), MC::FillCanvas()};
    // The gaps at 44 and 88 hold the two check boxes, each below the method it belongs to.
    const int tops[] = {0, 22, 66};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(captions[i], methodsPage);
        radio->setObjectName(QStringLiteral("RBScaleMethod%1").arg(i));
        radio->setGeometry(0, tops[i], 248, 20);
        // The loop index becomes the button's id, which UpdateSetting turns into a method: 0
        // Stretch, 1 Fit, 2 Fill. Reordering the captions means changing that mapping too.
        methods_->addButton(radio, i);
    }
    methods_->button(0)->setChecked(true);
    trim_ = new QCheckBox(MC::CutoffMargin(), methodsPage);
    trim_->setObjectName(QStringLiteral("CBClipTrim"));
    trim_->setGeometry(20, 44, 228, 20);
    extend_ = new QCheckBox(MC::ExtendCanvasIfOverflow(), methodsPage);
    extend_->setObjectName(QStringLiteral("CBClipExtend"));
    extend_->setGeometry(20, 88, 228, 20);
    QLabel* note = MakeLabel(methodsPage, "StaticText18", MC::Msg_Resizer_OptionDet(), Qt::AlignLeft, 11);
    // Replaces the vertical centring MakeLabel added, so the wrapped text starts at the top.
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setWordWrap(true);
    {
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        QPalette p = note->palette();
        p.setColor(QPalette::WindowText, QColor(0x41, 0x41, 0x41));
        note->setPalette(p);
    }
    note->setGeometry(0, 112, 248, 37);
    options_->addWidget(methodsPage);
    options_->addWidget(new QWidget);
    options_->setCurrentIndex(0);
    options_->setVisible(false);

    connect(width_, &QLineEdit::textChanged, this, [this] { SizeField_TextChange(width_, height_, true); });
    connect(height_, &QLineEdit::textChanged, this, [this] { SizeField_TextChange(height_, width_, false); });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] { PopUnit_Change(); });
    connect(lock_, &QToolButton::toggled, this, [this] { BBLock_Action(); });
    connect(triangle_, &QToolButton::toggled, this, [this] { DTOption_Action(); });
    // A change of method emits this twice, once for the button going off and once for the one
    // going on; taking the second updates once, with the new choice in place.
    connect(methods_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) UpdateSetting();
    });
    connect(trim_, &QCheckBox::toggled, this, [this] { UpdateSetting(); });
    connect(extend_, &QCheckBox::toggled, this, [this] { UpdateSetting(); });
    return page;
}

// The cast holds because CreateSizePage puts nothing but radio buttons into the group. An index
// outside 0 to 2 gives null.
QRadioButton* WinPicEdit_Resizer::RBScaleMethod(int index) const {
    return static_cast<QRadioButton*>(methods_->button(index));
}

// Everything is placed from the window's size with fixed margins. At the minimum of 640 x 380 the
// preview is 290 x 276 at (20, 27) and ends at x 310, while the tabs begin at 330 and end at 620,
// in line with the OK button.
void WinPicEdit_Resizer::Relayout() {
    const int w = width(), h = height();
    // The preview grows with the window; the settings keep to the right,
    // the labels and buttons to the bottom.
    preview_->setGeometry(20, 27, w - 350, h - 104);
    const int below = 27 + (h - 104);
    previewScaleLabel_->setGeometry(20 + (w - 350) - 160, below + 1, 160, 15);
    tabs_->setGeometry(w - 310, 16, 290, h - 62);
    cancel_->setGeometry(w - 206, h - 36, 90, 26);
    ok_->setGeometry(w - 110, h - 36, 90, 26);
    headingOriginal_->setGeometry(20, h - 60, 130, 17);
    sourceWidthCaption_->setGeometry(20, h - 43, 44, 17);
    sourceWidth_->setGeometry(68, h - 43, 90, 17);
    sourceHeightCaption_->setGeometry(20, h - 26, 44, 17);
    sourceHeight_->setGeometry(68, h - 26, 90, 17);
    headingAfter_->setGeometry(160, h - 60, 150, 17);
    resizedWidthCaption_->setGeometry(160, h - 43, 44, 17);
    resizedWidth_->setGeometry(208, h - 43, 125, 17);
    resizedHeightCaption_->setGeometry(160, h - 26, 44, 17);
    resizedHeight_->setGeometry(208, h - 26, 125, 17);
}

// The preview's zoom depends on the view's size, so the layout must come before UpdateSetting; the
// other way round the picture would be fitted to the old view.
void WinPicEdit_Resizer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Relayout();
    UpdateSetting();
}

void WinPicEdit_Resizer::closeEvent(QCloseEvent* event) {
    // A close while shown is a Cancel (rejected); closing after the answer
    // only lets the preview go.
    preview_->SetImage(nullptr);
    preview_->Redraw();
    QDialog::closeEvent(event);
}

bool WinPicEdit_Resizer::eventFilter(QObject* watched, QEvent* event) {
    // The caption works the triangle too; the click goes on as usual.
    if (watched == optionCaption_ && event->type() == QEvent::MouseButtonPress)
        triangle_->setChecked(!triangle_->isChecked());
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- edit rules

double WinPicEdit_Resizer::Ratio() const {
    // The fallback of 1.0 lets BBLock_Action divide by the ratio even before a picture is set.
    if (!sourceImg_ || sourceImg_->Height() < 1) return 1.0;
    return double(sourceImg_->Width()) / double(sourceImg_->Height());
}

// Keeps a size field in range, carries the lock over to its partner and then updates once both
// texts agree. The focus test stops the partner's own signal from writing back: with a 1500 x 1000
// source, width 100 sets height 67, and an answer from there would turn the width into 101.
void WinPicEdit_Resizer::SizeField_TextChange(QLineEdit* field, QLineEdit* partner, bool isWidth) {
    if (!field->hasFocus()) return;
    const bool percent = unit_->currentIndex() == 1;
    // Blank text counts as 0, which is in range, so the field can be emptied while typing. Text in
    // range is left as typed.
    const double value = FieldValue(field);
    const double clamped = Math::BetweenDbl(value, 0, percent ? 400 : 10000);
    if (clamped != value) {
        // The new text comes back here and goes on from there.
        field->setText(PlainDigits(clamped));
        return;
    }
    if (lock_->isChecked()) {
        // Equal percentages keep the proportions, so the text is copied as it is. In pixels the
        // ratio of the source converts: at 1.5, width 300 gives height 200, and height 200 gives
        // width 300.
        if (percent)
            partner->setText(field->text());
        else if (isWidth)
            partner->setText(PlainDigits(std::round(FieldValue(width_) / Ratio())));
        else
            partner->setText(PlainDigits(std::round(Ratio() * FieldValue(height_))));
    }
    UpdateSetting();
}

void WinPicEdit_Resizer::CmSizeMax_TextChange() {
    const double value = FieldValue(maxSize_);
    const double clamped = Math::BetweenDbl(value, 0, 10000);
    if (clamped != value) {
        maxSize_->setText(PlainDigits(clamped));
        return;
    }
    // Clamping applies whoever wrote the text, but updating is left to the writer when the field
    // has no focus: CmSizeMaxSel_Change and Prepare both call UpdateSetting themselves.
    if (maxSize_->hasFocus()) UpdateSetting();
}

void WinPicEdit_Resizer::CmSizeMaxSel_Change() {
    maxSize_->setText(presets_->currentText());
    UpdateSetting();
}

void WinPicEdit_Resizer::PopUnit_Change() {
    // While the window holds the focus the fields' rules stay quiet.
    setFocus();
    // rs_ still holds the numbers in the previous unit here, so the conversion must come before
    // UpdateSetting reads the fields again. With a source 2000 wide, 500 px becomes 25 % and back
    // 500 px; 333 px becomes 17 % (16.65 rounded) and back 340 px.
    if (sourceImg_ && rs_) {
        const double sw = sourceImg_->Width(), sh = sourceImg_->Height();
        if (unit_->currentIndex() == 1) {
            width_->setText(PlainDigits(std::round(rs_->Width / sw * 100)));
            height_->setText(PlainDigits(std::round(rs_->Height / sh * 100)));
        } else {
            width_->setText(PlainDigits(std::round(0.01 * rs_->Width * sw)));
            height_->setText(PlainDigits(std::round(0.01 * rs_->Height * sh)));
        }
    }
    UpdateSetting();
    // The focus goes back to the width with its text selected, so the next key replaces the
    // number.
    width_->setFocus();
    width_->selectAll();
}

// Locking takes the width as given and fits the height to it; unlocking leaves both numbers alone.
// The icon and the bracket follow either way.
void WinPicEdit_Resizer::BBLock_Action() {
    const bool on = lock_->isChecked();
    if (on) {
        if (unit_->currentIndex() == 1)
            height_->setText(width_->text());
        else
            height_->setText(PlainDigits(std::round(FieldValue(width_) / Ratio())));
        UpdateSetting();
    }
    lock_->setIcon(IconOf(on ? PicLock() : PicUnLock()));
    lockBracket_->setVisible(on);
}

void WinPicEdit_Resizer::DTOption_Action() {
    const bool open = triangle_->isChecked();
    triangle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    options_->setVisible(open);
    // Unlocking brings BBLock_Action through the toggled signal, which changes the icon and hides
    // the bracket. Closing the options does not lock again.
    if (open) lock_->setChecked(false);
}

// Each tab keeps its own numbers, so the record is read anew from the page now in front before its
// first field gets the focus.
void WinPicEdit_Resizer::TPSetting_Change() {
    UpdateSetting();
    QLineEdit* field = tabs_->currentIndex() == 0 ? maxSize_ : width_;
    field->setFocus();
    field->selectAll();
}

// Needs rs_ and settingDict_ from Init, which the constructor has run. The answer is set before
// hide(), because hiding ends exec() and the caller may read the answer straight after.
void WinPicEdit_Resizer::PBOK_Action() {
    settingDict_->SetValue(kResizer, Variant::FromBytes(rs_->Archive()));
    PicEditPrefCenter::SetDict(SigName(), settingDict_);
    isAnsOk_ = true;
    hide();
}

void WinPicEdit_Resizer::Cancel() {
    isAnsOk_ = false;
    hide();
}

// ---------------------------------------------------------------- settings side

void WinPicEdit_Resizer::UpdateSetting() {
    // The flag turns away a nested call made while the record and controls are half updated. The
    // scope guard clears it even when an exception leaves the method; a flag left set would block
    // later updates.
    if (!sourceImg_ || !rs_ || isUpdating_) return;
    isUpdating_ = true;
    const auto done = qScopeGuard([this] { isUpdating_ = false; });
    PictureResizer& rs = *rs_;
    if (tabs_->currentIndex() == 0) {
        rs.ResizeMethod = PictureResizer::Fit;
        rs.ClipMethod = PictureResizer::Trim;
        rs.Unit = PictureResizer::Pixel;
        // A single number serves as both sides of a square box, in pixels whatever the unit on the
        // other tab says.
        rs.Width = FieldValue(maxSize_);
        rs.Height = rs.Width;
    } else {
        rs.Width = FieldValue(width_);
        rs.Height = FieldValue(height_);
        rs.Unit = unit_->currentIndex() == 0 ? PictureResizer::Pixel : PictureResizer::Percent;
        // None is the starting point, so a check box counts with its own method alone: trim with
        // Fit, extend with Fill. A tick left on trim changes nothing while Stretch or Fill is
        // chosen.
        rs.ClipMethod = PictureResizer::None;
        if (methods_->checkedId() == 0) {
            rs.ResizeMethod = PictureResizer::Stretch;
        } else if (methods_->checkedId() == 1) {
            rs.ResizeMethod = PictureResizer::Fit;
            if (trim_->isChecked()) rs.ClipMethod = PictureResizer::Trim;
        } else {
            rs.ResizeMethod = PictureResizer::Fill;
            if (extend_->isChecked()) rs.ClipMethod = PictureResizer::Extend;
        }
    }
    // canvas receives the size of the result, image the size at which the source is drawn on it;
    // they can differ when the proportions do.
    Coordinates::sSize canvas, image;
    rs.GetSizeFor(sourceImg_, canvas, image);
    const bool validW = IsValidSize(canvas.w), validH = IsValidSize(canvas.h);
    resizedWidth_->setText(ResultText(canvas.w, sourceImg_->Width()));
    resizedHeight_->setText(ResultText(canvas.h, sourceImg_->Height()));
    SetTextColour(resizedWidth_, QPalette::WindowText, validW);
    SetTextColour(resizedHeight_, QPalette::WindowText, validH);
    // Must come before the scale label is written, since it sets previewScale_.
    DrawPreview(canvas, image);
    previewScaleLabel_->setText(MC::Preview() + QStringLiteral("@") +
                                QString::number(std::llround(previewScale_ * 100)) + QStringLiteral("%"));
    ok_->setEnabled(validW && validH);
    // The colours judge the resulting sides and not the typed numbers, so a field within its own
    // limits can still turn red. The maximum size stands for both sides and turns red if either is
    // invalid.
    SetTextColour(width_, QPalette::Text, validW);
    SetTextColour(height_, QPalette::Text, validH);
    SetTextColour(maxSize_, QPalette::Text, validW && validH);
}

void WinPicEdit_Resizer::DrawPreview(const Coordinates::sSize& canvas, const Coordinates::sSize& image) {
    if (!IsValidSize(canvas.w) || !IsValidSize(canvas.h) || image.w < 1 || image.h < 1 || !reducedImg_) {
        // An invalid size: an empty preview (the zoom label keeps its value).
        shownResult_ = {};
        preview_->SetImage(nullptr);
        preview_->Redraw();
        return;
    }
    // The zoom the result would be shown at: fitted, never above 100 %, and
    // 0.75 of that when it fills more than three quarters of the view.
    const double vw = std::max(1, preview_->width()), vh = std::max(1, preview_->height());
    const double cw = double(canvas.w), ch = double(canvas.h);
    // A 2000 x 1000 result in a 290 x 276 view gives min(1, 0.145, 0.276) = 0.145. Its 290 pixels
    // exceed three quarters of the view (217.5), so the zoom drops to 0.10875: a 218 x 109
    // picture, labelled 11 %. A 100 x 100 result stays at 1.
    double zoom = std::min({1.0, vw / cw, vh / ch});
    const double shownW = std::trunc(zoom * cw + 0.5), shownH = std::trunc(zoom * ch + 0.5);
    if (shownW > 0.75 * vw || shownH > 0.75 * vh) zoom *= 0.75;
    previewScale_ = zoom;
    shownResult_ = canvas;

    // The result drawn at that zoom: the source centred at its drawn size,
    // transparent around it, as the resize itself makes it.
    const int pw = std::max(1, int(std::trunc(cw * zoom + 0.5))), ph = std::max(1, int(std::trunc(ch * zoom + 0.5)));
    Picture shown = PictureObject::CreateWithAlpha(pw, ph);
    // The offset is half the difference of the sizes. A 150 x 100 image on a 200 x 100 canvas
    // starts at 25 times the zoom; one taller than the canvas gets a negative offset, and the
    // painter cuts off what lies outside.
    const QRectF target((cw - double(image.w)) * 0.5 * zoom, (ch - double(image.h)) * 0.5 * zoom,
                        double(image.w) * zoom, double(image.h) * zoom);
    QPainter g(&shown->Image());
    g.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage& reduced = reducedImg_->Image();
    const QSize drawn(int(std::lround(target.width())), int(std::lround(target.height())));
    // The smooth copy is made if it has at least one pixel each way, is smaller than the reduced
    // source in some direction, and holds at most four times the shown picture's pixels. The last
    // limit avoids a huge copy when the drawn image reaches far beyond the canvas; the painter
    // then scales directly. The products are doubles, so they cannot overflow int.
    if (drawn.width() >= 1 && drawn.height() >= 1 && double(drawn.width()) * drawn.height() <= 4.0 * pw * ph &&
        (drawn.width() < reduced.width() || drawn.height() < reduced.height())) {
        // A reduction averages the copy's pixels (no aliasing), once.
        g.drawImage(target.topLeft(),
                    reduced.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        g.drawImage(target, reduced);
    }
    // The painter must let go of the image before the picture is handed on to the view.
    g.end();
    preview_->SetImage(std::move(shown));
    // The zoom is already in the picture's pixels, so no further scale is asked for.
    preview_->SetScalAuto(1.0);
    preview_->Redraw();
}

void WinPicEdit_Resizer::PaintResultFrame(QPainter& g) {
    // The whole result outlined, with its size in pixels above and to the left.
    if (!preview_->Image() || shownResult_.w < 1) return;
    const Picture& shown = preview_->Image();
    // Maps the whole shown picture to view coordinates, so the frame follows wherever the view
    // places it.
    const Coordinates::sRect r = preview_->ToViewRect(Coordinates::sRect{0, 0, shown->Width(), shown->Height()});
    if (r.w < 1 || r.h < 1) return;
    // The painter comes from the view's Paint signal, so its pen, brush and font are put back
    // afterwards.
    g.save();
    g.setPen(Qt::white);
    g.setBrush(Qt::NoBrush);
    // QPainter outlines a rectangle one pixel beyond its width and height with a thin pen; taking
    // one off keeps the line on the picture's last pixels.
    g.drawRect(QRect(int(r.x), int(r.y), int(r.w) - 1, int(r.h) - 1));
    QFont f = g.font();
    f.setPixelSize(10);
    f.setUnderline(true);
    g.setFont(f);
    // The numbers are the result's real size, not the pixels on screen: a 2000-wide result shown
    // 218 wide is labelled 2000.
    preview_->DrawText(&g, QString::number(shownResult_.w), r.x + r.w / 2, r.y, 1, 3, false);
    preview_->DrawText(&g, QString::number(shownResult_.h), r.x - 5, r.y + r.h / 2, 2, 2, false);
    g.restore();
}

void WinPicEdit_Resizer::ResetSetting() {
    if (!sourceImg_ || !rs_) return;
    const int w = sourceImg_->Width(), h = sourceImg_->Height();
    // The maximum starts at the longer side: a 1500 x 1000 source gives 1500.
    maxSize_->setText(QString::number(std::max(w, h)));
    width_->setText(QString::number(w));
    height_->setText(QString::number(h));
    sourceWidth_->setText(QString::number(w) + QStringLiteral("px"));
    sourceHeight_->setText(QString::number(h) + QStringLiteral("px"));
    // The method is tested before any tab switch, because switching runs TPSetting_Change, whose
    // UpdateSetting writes the record again. The page in front then gets the focus with its number
    // selected.
    if (rs_->ResizeMethod == PictureResizer::Fit) {
        if (tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
        maxSize_->setFocus();
        maxSize_->selectAll();
    } else {
        if (tabs_->currentIndex() != 1) tabs_->setCurrentIndex(1);
        width_->setFocus();
        width_->selectAll();
    }
}

void WinPicEdit_Resizer::Init() {
    // A filled rs_ marks the set-up as done, so the call from Prepare returns at once after the
    // constructor's.
    if (rs_) return;
    // Starts from 100 % by 100 % stretched, which stands whenever no archive is found.
    rs_.emplace(100, 100, PictureResizer::Stretch, PictureResizer::Percent, PictureResizer::None);
    DictionaryRef d = PicEditPrefCenter::GetDict(SigName());
    // An empty dictionary counts as none, and a new one is created in its place, so d can be used
    // below.
    if (d && d->Count() > 0) {
        if (d->HasKey(kResizer))
            rs_->InitWithArchive(d->Value(kResizer).ToBytes());
        else
            ErrMng::LogError(kSender, QStringLiteral("No Resizer in the stored settings: the defaults are used"));
    } else {
        d = PicEditPrefCenter::CreateDict(SigName());
    }
    if (d->HasKey(kTab)) {
        const int index = d->Value(kTab).IntegerValue() == 0 ? 0 : 1;
        // This reaches UpdateSetting through TPSetting_Change, which returns at once because there
        // is no source yet.
        if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
    }
    if (d->HasKey(kPlace)) {
        const QByteArray raw = d->Value(kPlace).ToBytes();
        // Any other length is no stored place.
        if (raw.size() == Coordinates::sRect::kRawSize) {
            Coordinates::sRect r;
            // The flag must match the one GetSettingDict passes to StringValue, as both sides have
            // to use the same raw form.
            r.SetStringValue(true, raw);
            const Coordinates::sRect a = Screens::Main().available;
            // A size stored from a larger screen is cut to the available width, and one below the
            // window's minimum is raised to it.
            const int64_t w = Math::BetweenInt(r.w, minimumWidth(), a.w);
            const int64_t h = Math::BetweenInt(r.h, minimumHeight(), a.h);
            const int64_t x = Math::BetweenInt(r.x, a.x, a.w - w);
            const int64_t y = Math::BetweenInt(r.y, a.y, a.h - h);
            setGeometry(QRect(int(x), int(y), int(w), int(h)));
        }
    }
    settingDict_ = d;
}

// The source and its reduced copy must be in place before ResetSetting, which may switch the tab
// and so draw the preview already. The closing UpdateSetting is needed because texts set without
// focus do not update by themselves.
void WinPicEdit_Resizer::Prepare(const Picture& picture) {
    Init();
    sourceImg_ = picture;
    reducedImg_ = ReducedForPreview(picture);
    ResetSetting();
    UpdateSetting();
}

void WinPicEdit_Resizer::ShowWithPreviwPicture(const Picture& picture, QWidget* window) {
    Prepare(picture);
    if (window && parentWidget() != window) {
        // setParent hides the window and resets its position, so the place is saved and put back.
        // The flags are passed along because without them the dialog would become a plain child
        // inside the window.
        const QRect place = geometry();
        setParent(window, windowFlags());
        setGeometry(place);
    }
    // Set before exec(), which would otherwise make the dialog modal to the whole application. The
    // answer is kept in isAnsOk_, so the value exec() returns is not used.
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    exec();
}

DictionaryRef WinPicEdit_Resizer::GetSettingDict() {
    settingDict_->SetValue(kTab, int64_t(tabs_->currentIndex()));
    // geometry() leaves out the window frame, just as setGeometry in Init does, so the place does
    // not drift by the title bar from one opening to the next.
    const QRect bounds = geometry();
    const Coordinates::sRect r{bounds.x(), bounds.y(), bounds.width(), bounds.height()};
    settingDict_->SetValue(kPlace, Variant::FromBytes(r.StringValue(true)));
    return PicEditOutLink::InitDict(PicEditOutLink::ArchiveDict(settingDict_));
}

// Once answered, the dialog is already hidden, so no rejected signal follows and isAnsOk_ keeps
// its value.
void WinPicEdit_Resizer::CloseSetting() { close(); }

} // namespace kavio
