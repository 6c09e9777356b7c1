/*
 * Builds the colour-change dialog by hand and keeps one settings dictionary in step with its combo
 * box and sliders. The dictionary is the state that the handlers share: a slider move or a mode
 * change is written into it first, and DrawPreview then reads the mode and numbers back from it,
 * not from the controls. Prepare has to run before the modal loop, since it supplies both the
 * dictionary and the picture; until then the handlers change the controls and draw nothing.
 * Programmatic changes are made with signals blocked and the handler called by hand, so that a
 * half-restored state does not overwrite stored keys.
 */
#include "picture/dialogs/WinPicEdit_HSV.h"

#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PicEditServices.h"
#include "runtime/PlainText.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

// These texts are both the mode names passed to SetExchangeType and the values stored under kType.
// If kHSV were changed, an entry stored with the old text would no longer match it and Prepare
// would open it as RGB.
const QString kHSV = QStringLiteral("HSV");
const QString kRGB = QStringLiteral("RGB");
const QString kType = QStringLiteral("AnsExchangeType");
const QString kUserOK = QStringLiteral("UserSelectedOK");

// The keys of the three sliders in each mode.
const QString kHsvKeys[3] = {QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("V")};
// The position in both key arrays is the slider index: 0 is slH_, 1 is slS_ and 2 is slV_,
// whichever mode is on.
const QString kRgbKeys[3] = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")};

// The window as laid out; controls on the right follow the right edge.
constexpr int kWidth = 526, kHeight = 281;
// The slider captions: 70 wide, right-aligned before the sliders; the most
// they may take before the window widens (up to the preview's right edge).
constexpr int kTagWidth = 70, kTagRoom = 80;

// "+###": the sign always written, no leading zeros; zero as "0".
QString SignedText(int value) { return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value); }
// "###%".
QString PercentText(int value) { return QString::number(value) + QStringLiteral("%"); }

// The stored number as the slider takes it: truncated toward zero, within
// the int range (a slider limits it further to its own).
int SliderValue(const DictionaryRef& d, const QString& key, int missing) {
    if (!d->HasKey(key)) return missing;
    const double v = std::trunc(d->Value(key).DoubleValue());
    // NaN and the infinities have no int value, so they count as a missing key.
    if (!std::isfinite(v)) return missing;
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined. 1.9 gives 1, −1.9 gives −1, and 1e9 gives 1000000, which the slider then cuts to
    // its own maximum.
    return int(std::clamp(v, -1e6, 1e6));
}

QLabel* RightLabel(QWidget* parent, const char* name, const QString& text, int points) {
    auto* l = PlainText::NewLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSize(points);
    l->setFont(f);
    return l;
}

} // namespace

WinPicEdit_HSV::WinPicEdit_HSV(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinPicEdit_HSV"));
    setWindowTitle(MC::AdjustColorTitle());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    // Has to come before the resize and Relayout: it creates the widgets they place and measures
    // tagWidth_. With a tagWidth_ of 95 the window becomes 526 + (95 − 80) = 541 wide.
    CreateControls();
    // Longer slider captions than the layout's (English) widen the window by
    // what they take beyond the room between the preview and the sliders.
    resize(kWidth + std::max(0, tagWidth_ - kTagRoom), kHeight);
    // Qt holds back the resize event of a window that is not shown yet, so the controls are placed
    // here once by hand.
    Relayout();
}

WinPicEdit_HSV::~WinPicEdit_HSV() = default;

void WinPicEdit_HSV::CreateControls() {
    previewFrame_ = new QWidget(this);
    previewFrame_->setObjectName(QStringLiteral("CanPreviewView"));
    // The frame has the same rectangle as the preview and is created first, so it lies beneath it;
    // it takes no mouse events.
    previewFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    previewFrame_->setGeometry(14, 21, 200, 190);
    preview_ = new MivoImgView(this);
    preview_->setObjectName(QStringLiteral("CanPreview"));
    preview_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    preview_->GuideColor = QColor(0xDD, 0xDD, 0xDD);
    preview_->GuideX = -1;
    preview_->GuideY = -1;
    preview_->setGeometry(14, 21, 200, 190);

    modeLabel_ = RightLabel(this, "StaticText4", MC::ColorMethod_c(), 12);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("PopupMenu1"));
    mode_->addItem(MC::ColorMethod_HSV() + QStringLiteral("\t\t\t"));
    mode_->addItem(MC::ColorMethod_RGB());

    const auto slider = [this](const char* name, int low, int high, int value) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(low, high);
        s->setValue(value);
        s->setSingleStep(1);
        s->setPageStep(20);
        s->setTracking(true);
        s->setTickPosition(QSlider::NoTicks);
        return s;
    };
    // The starting ranges and values are those of HSV, matching row 0, which the combo box selects
    // when its first item is added.
    slH_ = slider("SlH", -50, 50, 0);
    slS_ = slider("SlS", 0, 200, 100);
    slV_ = slider("SlV", 0, 200, 100);
    tagH_ = RightLabel(this, "STTagH", MC::Hue_c(), 12);
    tagS_ = RightLabel(this, "STTagS", MC::Sat_c(), 12);
    tagV_ = RightLabel(this, "STTagV", MC::Value_c(), 12);
    // Wide enough for the captions of both modes.
    const QFontMetrics tagMetrics(tagS_->font());
    tagWidth_ = kTagWidth;
    // Measured with the caption font over both modes, so a mode change needs no new layout. The
    // extra pixel keeps a caption from filling its label exactly.
    for (const QString& caption : {MC::Hue_c(), MC::Sat_c(), MC::Value_c(), MC::Red_c(), MC::Green_c(), MC::Blue_c()})
        tagWidth_ = std::max(tagWidth_, tagMetrics.horizontalAdvance(caption) + 1);
    stH_ = RightLabel(this, "STH", QStringLiteral("0"), 10);
    stS_ = RightLabel(this, "STS", QStringLiteral("100%"), 10);
    stV_ = RightLabel(this, "STV", QStringLiteral("100%"), 10);
    for (int i = 0; i < 3; ++i) {
        ticks_[i] = new QFrame(this);
        ticks_[i]->setObjectName(QStringLiteral("Separator%1").arg(i + 1));
        ticks_[i]->setFrameShape(QFrame::VLine);
        ticks_[i]->setFrameShadow(QFrame::Sunken);
    }
    rule_ = new QFrame(this);
    rule_->setObjectName(QStringLiteral("Separator4"));
    rule_->setFrameShape(QFrame::HLine);
    rule_->setFrameShadow(QFrame::Sunken);

    reset_ = new QPushButton(MC::Reset(), this);
    reset_->setObjectName(QStringLiteral("PushButton3"));
    // In a dialog an auto-default button becomes the default while it has the focus. Switching
    // this off for Reset and Cancel leaves Return to OK.
    reset_->setAutoDefault(false);
    cancel_ = new QPushButton(MC::Cancel(), this);
    cancel_->setObjectName(QStringLiteral("PushButton2"));
    cancel_->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("PushButton1"));
    ok_->setDefault(true);

    // Connected after the ranges, values and rows are set, so filling the controls above runs no
    // handler.
    connect(slH_, &QSlider::valueChanged, this, [this] { Slider_ValueChanged(0); });
    connect(slS_, &QSlider::valueChanged, this, [this] { Slider_ValueChanged(1); });
    connect(slV_, &QSlider::valueChanged, this, [this] { Slider_ValueChanged(2); });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] { PopupMenu1_Change(); });
    connect(ok_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    // Cancel, Escape and the close box hide the dialog: "UserSelectedOK"
    // stays false.
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(reset_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
}

void WinPicEdit_HSV::Relayout() {
    // The mode row, the slider rows and the buttons keep their distance to
    // the right (and the buttons to the bottom); the rule stretches; the
    // preview keeps its place and size.
    const int dx = width() - kWidth, dy = height() - kHeight;
    // dx and dy are the difference from the designed size and turn negative when the window is
    // smaller, which moves these controls left and up.
    modeLabel_->setGeometry(226 + dx, 21, 130, 22);
    mode_->setGeometry(363 + dx, 20, 149, 24);
    QSlider* sliders[3] = {slH_, slS_, slV_};
    QLabel* tags[3] = {tagH_, tagS_, tagV_};
    QLabel* values[3] = {stH_, stS_, stV_};
    for (int i = 0; i < 3; ++i) {
        const int top = 62 + i * 50;
        // The right edge stays at 296 + dx, 5 short of the slider, and a wider caption grows to
        // the left. With tagWidth_ 95 and dx 15 the label runs from 216 to 311, just clear of the
        // preview's right edge at 214.
        tags[i]->setGeometry(226 + kTagWidth - tagWidth_ + dx, top, tagWidth_, 22);
        sliders[i]->setGeometry(301 + dx, top, 211, 22);
        // 105 is half of the slider's width of 211. The tick marks the middle of the range, which
        // is the default in both modes: 0 in −50..50 and −255..255, 100 in 0..200.
        ticks_[i]->setGeometry(301 + 105 + dx, top + 22, 2, 8);
        values[i]->setGeometry(452 + dx, top + 24, 60, 16);
    }
    rule_->setGeometry(14, 223 + dy, width() - 28, 2);
    reset_->setGeometry(236 + dx, 238 + dy, 88, 28);
    cancel_->setGeometry(330 + dx, 238 + dy, 88, 28);
    ok_->setGeometry(424 + dx, 238 + dy, 88, 28);
}

void WinPicEdit_HSV::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Relayout();
}

void WinPicEdit_HSV::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Each activation draws the preview again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) DrawPreview();
}

void WinPicEdit_HSV::SetSlider(int index, int value) {
    QSlider* s = index == 0 ? slH_ : index == 1 ? slS_ : slV_;
    {
        // valueChanged is emitted only when the value differs. Blocking it and calling the handler
        // below gives one run in either case.
        const QSignalBlocker quiet(s);
        s->setValue(value);
    }
    Slider_ValueChanged(index);
}

// The mode comes from the dictionary, so kType has to be up to date before a slider is handled.
// The value is read back from the slider and thus already limited to its range: a stored "S" of
// 350 is shown and written back as 200. The key is written before DrawPreview, which reads it.
void WinPicEdit_HSV::Slider_ValueChanged(int index) {
    if (settingDict_) {
        const QString type = settingDict_->Lookup(kType, QString()).StringValue();
        QSlider* s = index == 0 ? slH_ : index == 1 ? slS_ : slV_;
        QLabel* text = index == 0 ? stH_ : index == 1 ? stS_ : stV_;
        const int value = s->value();
        if (type == kHSV) {
            settingDict_->SetValue(kHsvKeys[index], int64_t(value));
            text->setText(index == 0 ? SignedText(value) : PercentText(value));
        } else if (type == kRGB) {
            settingDict_->SetValue(kRgbKeys[index], int64_t(value));
            text->setText(SignedText(value));
        }
    }
    DrawPreview();
}

// Puts the controls and the mode's three keys to the defaults without drawing; the callers draw
// afterwards. The other mode's keys keep their values until that mode is chosen, which resets them
// in turn.
void WinPicEdit_HSV::SetExchangeType(const QString& mode) {
    const bool hsv = mode == kHSV;
    if (!hsv && mode != kRGB) return;
    // The sliders are set quietly: their keys are written below, once.
    struct Range {
        int low, high, value;
    };
    const Range ranges[3] = {hsv ? Range{-50, 50, 0} : Range{-255, 255, 0},
                             hsv ? Range{0, 200, 100} : Range{-255, 255, 0},
                             hsv ? Range{0, 200, 100} : Range{-255, 255, 0}};
    QSlider* sliders[3] = {slH_, slS_, slV_};
    for (int i = 0; i < 3; ++i) {
        // Narrowing a range can move the value, and kType still names the old mode here. Going
        // from RGB with red at 200 to HSV, setMaximum(50) would move the slider to 50, and an
        // unblocked handler would store that 50 under "R".
        const QSignalBlocker quiet(sliders[i]);
        sliders[i]->setMinimum(ranges[i].low);
        sliders[i]->setMaximum(ranges[i].high);
        sliders[i]->setValue(ranges[i].value);
    }
    tagH_->setText(hsv ? MC::Hue_c() : MC::Red_c());
    tagS_->setText(hsv ? MC::Sat_c() : MC::Green_c());
    tagV_->setText(hsv ? MC::Value_c() : MC::Blue_c());
    stH_->setText(QStringLiteral("0"));
    stS_->setText(hsv ? QStringLiteral("100%") : QStringLiteral("0"));
    stV_->setText(hsv ? QStringLiteral("100%") : QStringLiteral("0"));
    if (settingDict_) {
        const QString* keys = hsv ? kHsvKeys : kRgbKeys;
        for (int i = 0; i < 3; ++i) settingDict_->SetValue(keys[i], int64_t(ranges[i].value));
        settingDict_->SetValue(kType, mode);
    }
}

// Row 0 is HSV and row 1 is RGB, in the order CreateControls adds them. With no row selected the
// mode stays as it is and only the preview is drawn.
void WinPicEdit_HSV::PopupMenu1_Change() {
    if (mode_->currentIndex() == 0)
        SetExchangeType(kHSV);
    else if (mode_->currentIndex() == 1)
        SetExchangeType(kRGB);
    DrawPreview();
}

void WinPicEdit_HSV::PushButton3_Action() {
    const int row = mode_->currentIndex();
    if (row < 0) return;
    // Called directly because selecting the row that is already current would emit no signal.
    SetExchangeType(row == 0 ? kHSV : kRGB);
    DrawPreview();
}

// Needs the dictionary that Prepare sets. The flag is written before accept() ends the modal loop,
// so a caller asking IsUserAnserOk after the loop finds it true.
void WinPicEdit_HSV::PushButton1_Action() {
    settingDict_->SetValue(kUserOK, true);
    PicEditPrefCenter::SetDict(SigName(), settingDict_);
    accept();
}

void WinPicEdit_HSV::DrawPreview() {
    if (!parmPreviewPic_ || !settingDict_) return;
    Picture copy = PicEditServices::CopyPicture(parmPreviewPic_, false);
    // Without a copy the preview shown before stays, and so does attachedPreview_.
    if (!copy) return;
    const QString type = settingDict_->Lookup(kType, QString()).StringValue();
    const auto number = [this](const QString& key) { return settingDict_->Lookup(key, 0).DoubleValue(); };
    if (type == kHSV) {
        // The stored hundredths become fractions: 25, 150 and 100 are passed as 0.25, 1.5 and 1.
        // The defaults 0, 100 and 100 give 0, 1 and 1.
        PicEditServices::ChangeColorHSV(copy, float(number(kHsvKeys[0]) / 100), float(number(kHsvKeys[1]) / 100),
                                        float(number(kHsvKeys[2]) / 100));
    } else if (type == kRGB) {
        // RGB amounts are passed as whole numbers, truncated and clamped as in SliderValue, with 0
        // for a value that is not finite.
        const auto whole = [&number](const QString& key) {
            const double v = std::trunc(number(key));
            return std::isfinite(v) ? int(std::clamp(v, -1e6, 1e6)) : 0;
        };
        PicEditServices::ChangeColorRGB(copy, whole(kRgbKeys[0]), whole(kRgbKeys[1]), whole(kRgbKeys[2]));
    }
    preview_->SetImage(copy);
    preview_->SetScalAuto(1);
    // The scale is checked after SetScalAuto and before Redraw: 1.6 is put back to 1, while 0.5 is
    // kept.
    if (preview_->ResizeScale() > 1) preview_->SetResizeScale(1);
    preview_->Redraw();
    attachedPreview_ = std::move(copy);
}

// Restores the stored settings or creates them, then takes the picture. In a stored entry a
// missing mode opens as HSV, and a text other than "HSV" opens as RGB.
void WinPicEdit_HSV::Prepare(const Picture& picture) {
    settingDict_ = PicEditPrefCenter::GetDict(SigName());
    if (settingDict_) {
        // A key that is missing reads as its default, and the mode's keys
        // are written back below, so the entry is whole again.
        const QString type = settingDict_->Lookup(kType, kHSV).StringValue();
        settingDict_->SetValue(kUserOK, false);
        const bool hsv = type == kHSV;
        const QString* keys = hsv ? kHsvKeys : kRgbKeys;
        // Read before PopupMenu1_Change, which writes the mode's defaults over these same keys. A
        // stored "H" of 20 is read here, becomes 0 in the dictionary, and is put back to 20 by
        // SetSlider.
        const int values[3] = {SliderValue(settingDict_, keys[0], 0), SliderValue(settingDict_, keys[1], hsv ? 100 : 0),
                               SliderValue(settingDict_, keys[2], hsv ? 100 : 0)};
        // The row's handling runs even when the row stays the same: the mode's
        // ranges, tags and keys are set up either way.
        {
            const QSignalBlocker quiet(mode_);
            mode_->setCurrentIndex(hsv ? 0 : 1);
        }
        PopupMenu1_Change();
        for (int i = 0; i < 3; ++i) SetSlider(i, values[i]);
    } else {
        // The mode and its three values equal what CreateControls gives a new dialog, so the
        // controls are not touched in this branch.
        settingDict_ = Dictionary::Create();
        settingDict_->SetValue(QStringLiteral("H"), int64_t(0));
        settingDict_->SetValue(QStringLiteral("S"), int64_t(100));
        settingDict_->SetValue(QStringLiteral("V"), int64_t(100));
        settingDict_->SetValue(QStringLiteral("R"), int64_t(0));
        settingDict_->SetValue(QStringLiteral("G"), int64_t(0));
        settingDict_->SetValue(QStringLiteral("B"), int64_t(0));
        settingDict_->SetValue(kType, kHSV);
        settingDict_->SetValue(kUserOK, false);
        settingDict_->SetValue(QStringLiteral("EditFunctionName"), SigName());
        PicEditPrefCenter::SetDict(SigName(), settingDict_);
    }
    // The draws made while the sliders were restored used whatever picture was held before, so the
    // new one is drawn explicitly.
    parmPreviewPic_ = picture;
    DrawPreview();
}

void WinPicEdit_HSV::ShowWithPreviwPicture(const Picture& picture, QWidget*) {
    Prepare(picture);
    setWindowModality(Qt::ApplicationModal);
    // Blocks until the dialog is accepted or rejected; the answer is then read through
    // IsUserAnserOk and GetSettingDict.
    exec();
}

bool WinPicEdit_HSV::IsUserAnserOk() {
    // Before Prepare there is no dictionary, and the answer is false.
    return settingDict_ && settingDict_->Lookup(kUserOK, false).BooleanValue();
}

DictionaryRef WinPicEdit_HSV::GetSettingDict() {
    // Passing the dictionary through ArchiveDict and InitDict keeps the caller's changes out of
    // the stored settings, which this dialog edits in place.
    return PicEditOutLink::InitDict(PicEditOutLink::ArchiveDict(settingDict_));
}

// Takes the same way as the close box: a visible dialog ends as rejected and "UserSelectedOK" is
// not touched.
void WinPicEdit_HSV::CloseSetting() { close(); }

} // namespace kavio
