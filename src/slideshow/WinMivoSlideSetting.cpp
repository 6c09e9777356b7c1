/*
 * Builds the settings dialog by hand at fixed positions and moves values between its controls and
 * a settings object. Construction makes the controls, then opens the preview and loads the
 * samples; ShowSettingModal then fills the controls, blocks in exec() and writes back if OK set
 * IsSelectedOK. List rows and rowTransitions_ run in parallel, so a row number finds its
 * transition. A selection change, or a short press on the length slider, leads to UpdatePreview,
 * which plays towards one sample and swaps the pair for the next run.
 */
#include "slideshow/WinMivoSlideSetting.h"

#include "core/geometry/TextRoom.h"
#include "core/prefs/SpFolders.h"
#include "folderview/tabs/ColorWell.h"
#include "messages/MC.h"
#include "runtime/DataPaths.h"
#include "runtime/PlainText.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/MivoSlideshowMng.h"

#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

namespace kavio {

namespace {

// The size the fixed positions below were laid out for. resizeEvent measures its offsets from
// these two, so changing them means moving the buttons too.
constexpr int kWidth = 415;
constexpr int kHeight = 466;
// A press on the length slider held longer than this replays nothing.
constexpr double kReplayLimitUs = 10'000'000;

// Sizes in the layout's own units: a point of the layout is a pixel.
QLabel* Label(QWidget* parent, const QString& text, int points, bool bold, QRect place,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = PlainText::NewLabel(text, parent);
    QFont font = label->font();
    // A pixel size keeps the text in step with the pixel geometry; a point size would vary with
    // the screen's resolution.
    font.setPixelSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(align);
    label->setGeometry(place);
    return label;
}

QSlider* Slider(QWidget* parent, int minimum, int maximum, int value, QRect place) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range comes before the value: a new QSlider spans 0 to 99 and would clamp a value such
    // as 1500.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::NoTicks);
    // With tracking on, valueChanged fires during a drag, so the seconds label follows the handle.
    slider->setTracking(true);
    slider->setGeometry(place);
    return slider;
}

// A slider's value for a length in seconds.
constexpr int Milliseconds(double seconds) { return int(seconds * 1000 + 0.5); }

// A sample picture: the user's library first, else the shipped one.
KavioFileRef Sample(const QString& name) {
    const QString relative = QStringLiteral("Data/") + name;
    QString path;
    const QString library = SpFolders::AppDataFolder();
    if (!library.isEmpty()) path = library + QLatin1Char('/') + relative;
    // Only the library copy is tested for existence; the shipped path is taken as it is.
    if (path.isEmpty() || !QFileInfo::exists(path)) path = DataPaths::SharedDataPath(relative);
    return KavioFile::New(FolderItem(path));
}

} // namespace

WinMivoSlideSetting::WinMivoSlideSetting(QWidget* parent) : QDialog(parent) {
    setWindowTitle(MC::SlideShow_Setting());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    // The window is still hidden, so Qt delivers the resize event just before it is shown, when
    // the buttons that resizeEvent moves exist.
    resize(kWidth, kHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The controls come first because Event_Open uses the preview view made here.
    CreateControls();
    Event_Open();
}

WinMivoSlideSetting::~WinMivoSlideSetting() = default;

// Creates the controls as children of the dialog, which therefore deletes them. Signals are
// connected after the starting values are set, so no handler runs while a label it writes to is
// still null.
void WinMivoSlideSetting::CreateControls() {
    // The headings as wide as their texts and as high as their letters reach.
    QLabel* next = Label(this, MC::NextImgMethod_c(), 12, true, QRect(20, 16, 123, 15));
    next->adjustSize();
    TextRoom::Deepen(next);
    rbNext_ = new QButtonGroup(this);
    rbManual_ = new QRadioButton(MC::Manual_ByKey(), this);
    rbManual_->setGeometry(26, 42, 164, 20);
    rbAuto_ = new QRadioButton(MC::Auto(), this);
    rbAuto_->setGeometry(26, 65, 70, 20);
    // The ids follow the indexes of RBNext: 0 is manual, 1 is automatic.
    rbNext_->addButton(rbManual_, 0);
    rbNext_->addButton(rbAuto_, 1);
    using Settings = MivoSlideshowSettings;
    slInterval_ = Slider(this, Milliseconds(Settings::kMinInterval), Milliseconds(Settings::kMaxInterval), 100,
                         QRect(41, 94, 149, 18));
    // The slider got its value before this connection, which matters because stInterval_ is
    // created a few lines further down.
    connect(slInterval_, &QSlider::valueChanged, this, [this] { SlInterval_ValueChanged(); });
    cbRepeat_ = new QCheckBox(MC::LoopPlay(), this);
    cbRepeat_->setGeometry(240, 69, 101, 20);
    stInterval_ = Label(this, MC::NSec(), 10, false, QRect(86, 120, 57, 20), Qt::AlignCenter);
    Label(this, MC::Option_c(), 12, true, QRect(233, 14, 100, 20));
    cwBackColor_ = new ColorWell(this);
    cwBackColor_->SelColor = QColor(0, 0, 0);
    cwBackColor_->setFocusPolicy(Qt::NoFocus);
    cwBackColor_->setGeometry(287, 99, 54, 20);
    QLabel* background = Label(this, MC::Background_c(), 12, false, QRect(240, 101, 43, 19), Qt::AlignRight | Qt::AlignVCenter);
    // A longer caption grows to the left, keeping clear of the colour well.
    TextRoom::WidenLeft(background);
    cbFullScreen_ = new QCheckBox(MC::FullScreen(), this);
    cbFullScreen_->setChecked(true);
    cbFullScreen_->setGeometry(240, 42, 109, 20);
    separator1_ = new QFrame(this);
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    separator1_->setGeometry(0, 152, kWidth, 4);
    QLabel* effect = Label(this, MC::Effect_c(), 12, true, QRect(20, 166, 106, 20));
    effect->adjustSize();
    TextRoom::Deepen(effect);
    lbTransition_ = new QListWidget(this);
    lbTransition_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbTransition_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbTransition_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbTransition_->setGeometry(26, 191, 129, 205);
    connect(lbTransition_, &QListWidget::itemSelectionChanged, this, [this] { LBTransition_Change(); });
    stTransitionLen_ = Label(this, MC::NSec(), 10, false, QRect(292, 216, 57, 20), Qt::AlignCenter);
    slTransitionLen_ = Slider(this, Milliseconds(Settings::kMinEffectLength), Milliseconds(Settings::kMaxEffectLength),
                              1500, QRect(259, 194, 131, 18));
    connect(slTransitionLen_, &QSlider::valueChanged, this, [this] { SlTransitionLen_ValueChanged(); });
    // The filter lets the dialog time mouse presses on this slider; valueChanged alone cannot tell
    // when a press ends.
    slTransitionLen_->installEventFilter(this);
    // The speed's caption ends before its slider: a longer one than the
    // layout's takes its room from the slider's left end (the slider keeps
    // its right edge, its value stays centred under it).
    QLabel* speed = Label(this, MC::ChangeSpeed_c(), 12, false, QRect(167, 191, 100, 20));
    speed->resize(TextRoom::NeededWidth(speed), speed->height());
    if (const int overlap = TextRoom::Overlap(speed, slTransitionLen_)) {
        // Only the left edge moves. With an overlap of 10 the slider goes from x 259, width 131 to
        // x 269, width 121, and its centre shifts by 5, which is why the label moves by half the
        // overlap.
        slTransitionLen_->setGeometry(slTransitionLen_->geometry().adjusted(overlap, 0, 0, 0));
        TextRoom::ShiftRight({stTransitionLen_}, overlap / 2);
    }
    canPreview_ = new MivoSlideView(this);
    // Starting values only: UpdatePreview sets the length and the colour again before each change
    // of picture.
    canPreview_->TransitionLength = 3;
    canPreview_->BackgroundColor = QColor(0x80, 0x80, 0x80);
    canPreview_->setFocusPolicy(Qt::NoFocus);
    canPreview_->setGeometry(167, 248, 223, 148);
    pushButton1_ = new QPushButton(MC::OK(), this);
    pushButton1_->setDefault(true);
    pushButton1_->setGeometry(320, 426, 70, 20);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    pushButton3_ = new QPushButton(MC::Cancel(), this);
    pushButton3_->setGeometry(228, 426, 80, 20);
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    // The value labels show seconds from the start, never the bare template.
    SlInterval_ValueChanged();
    SlTransitionLen_ValueChanged();
    // Captions in other languages than the layout's may be longer: the
    // buttons grow to the right, where the layout leaves room.
    for (QWidget* w : std::initializer_list<QWidget*>{rbManual_, rbAuto_, cbRepeat_, cbFullScreen_})
        TextRoom::WidenRight(w);
    // Each call links one pair, so the chain has to be given in order; a new control must be
    // inserted between its two neighbours.
    setTabOrder(rbManual_, rbAuto_);
    setTabOrder(rbAuto_, slInterval_);
    setTabOrder(slInterval_, cbRepeat_);
    setTabOrder(cbRepeat_, cbFullScreen_);
    setTabOrder(cbFullScreen_, lbTransition_);
    setTabOrder(lbTransition_, slTransitionLen_);
    setTabOrder(slTransitionLen_, pushButton1_);
    setTabOrder(pushButton1_, pushButton3_);
}

void WinMivoSlideSetting::Event_Open() {
    // The preview's plain slide is made now, in the view's colour at creation.
    canPreview_->OpenView();
    // The samples load in order, so a failure on the second leaves the first in place, while a
    // failure on the first leaves both null.
    try {
        KFSampleImg1 = Sample(QStringLiteral("sampleimg1.jpg"));
        KFSampleImg2 = Sample(QStringLiteral("sampleimg2.jpg"));
    } catch (...) {
        // Without samples the preview plays between plain slides.
    }
}

QRadioButton* WinMivoSlideSetting::RBNext(int index) const {
    return index == 0 ? rbManual_ : index == 1 ? rbAuto_ : nullptr;
}

ZbCoreImage::ZbCITransitionRef WinMivoSlideSetting::RowTransition(int row) const {
    // The sign is tested before the cast, since a row of -1 would turn into a huge unsigned index.
    return row >= 0 && size_t(row) < rowTransitions_.size() ? rowTransitions_[size_t(row)] : nullptr;
}

// Cuts to tenths instead of rounding: 1500 gives 15 tenths and "1.5", 2000 gives 20 and "2", 1990
// gives 19 and "1.9".
QString WinMivoSlideSetting::SecondsText(int milliseconds) {
    const int tenths = milliseconds / 100;
    if (tenths % 10 == 0) return QString::number(tenths / 10);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(std::abs(tenths % 10));
}

// Meant for a single call per dialog: the rows are appended without clearing the list, and
// IsSelectedOK is not reset at the start. The settings object is not written to until exec() has
// returned with OK.
bool WinMivoSlideSetting::ShowSettingModal(const MivoSlideshowSettingsRef& settings) {
    if (!settings) return false;
    (settings->IsAutoPlay ? rbAuto_ : rbManual_)->setChecked(true);
    cbFullScreen_->setChecked(settings->IsFullScreen);
    cbRepeat_->setChecked(settings->IsRepeat);
    // setValue clamps to the slider's range, so an interval outside it is shown, and after OK
    // stored, as the nearest limit.
    slInterval_->setValue(int(settings->Interval * 1000));
    slTransitionLen_->setValue(int(settings->EffectLength * 1000));
    // Both labels follow their sliders even when a value did not change.
    SlInterval_ValueChanged();
    SlTransitionLen_ValueChanged();
    cwBackColor_->SelColor = settings->BackgroundColor.ToQColor();
    cwBackColor_->update();
    // The list is matched by stored name, not by object, because each row gets its transition from
    // its own TransitionForName call.
    const QString current = MivoSlideshowMng::NameForTransition(settings->Transition());
    for (const QString& name : MivoSlideshowMng::TransitionNames()) {
        const ZbCoreImage::ZbCITransitionRef transition = MivoSlideshowMng::TransitionForName(name);
        // A name without a transition gets neither a row nor a vector entry, which keeps the two
        // indexes equal.
        if (!transition) continue;
        // Giving the list as parent appends the row to it at once.
        auto* row = new QListWidgetItem(transition->GetDisplayName(), lbTransition_);
        rowTransitions_.push_back(transition);
        // Selecting the row fires itemSelectionChanged and so plays the preview right here. The
        // transition must already be in rowTransitions_, and the length and colour controls
        // already filled.
        if (name.compare(current, Qt::CaseInsensitive) == 0) row->setSelected(true);
    }
    // Blocks until the dialog is hidden. The result code is ignored; closing by the title bar or
    // Escape leaves IsSelectedOK false, just like Cancel.
    exec();
    if (!IsSelectedOK) return false;
    settings->IsAutoPlay = rbAuto_->isChecked();
    settings->IsFullScreen = cbFullScreen_->isChecked();
    settings->IsRepeat = cbRepeat_->isChecked();
    settings->Interval = slInterval_->value() / 1000.0;
    settings->EffectLength = slTransitionLen_->value() / 1000.0;
    settings->BackgroundColor = Color::FromQColor(cwBackColor_->SelColor);
    const QList<QListWidgetItem*> selected = lbTransition_->selectedItems();
    // With no row selected a null transition is stored.
    settings->SetTransition(selected.isEmpty() ? nullptr : RowTransition(lbTransition_->row(selected.first())));
    return true;
}

// Reads the length and colour from the controls at each call, so a colour picked earlier shows up
// at the next replay although picking it starts none.
void WinMivoSlideSetting::UpdatePreview() {
    const QList<QListWidgetItem*> selected = lbTransition_->selectedItems();
    if (selected.isEmpty()) return;
    const ZbCoreImage::ZbCITransitionRef transition = RowTransition(lbTransition_->row(selected.first()));
    if (!transition) return;
    canPreview_->BackgroundColor = cwBackColor_->SelColor;
    // The view's fields are set before ChangeImage so that the change it starts uses them.
    canPreview_->Transition = transition;
    canPreview_->TransitionLength = slTransitionLen_->value() / 1000.0;
    canPreview_->ChangeImage(KFSampleImg2);
    // Without the swap each replay would ask for the same picture. Successive runs go to sample 2,
    // then sample 1, then sample 2 again.
    std::swap(KFSampleImg1, KFSampleImg2);
}

void WinMivoSlideSetting::SlInterval_ValueChanged() {
    stInterval_->setText(MC::FillMsg(MC::NSec(), SecondsText(slInterval_->value())));
}

void WinMivoSlideSetting::SlTransitionLen_ValueChanged() {
    stTransitionLen_->setText(MC::FillMsg(MC::NSec(), SecondsText(slTransitionLen_->value())));
}

void WinMivoSlideSetting::LBTransition_Change() { UpdatePreview(); }

// Hiding a modal QDialog ends its exec() loop, after which ShowSettingModal checks this flag.
void WinMivoSlideSetting::PushButton1_Action() {
    IsSelectedOK = true;
    hide();
}

void WinMivoSlideSetting::PushButton3_Action() { hide(); }

// Only watches: each event is passed on to the base class, so the slider still handles its own
// mouse input.
bool WinMivoSlideSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slTransitionLen_) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressedAt_ = clock_();
        } else if (event->type() == QEvent::MouseButtonRelease && pressedAt_ >= 0) {
            // A press at 2,000,000 and a release at 12,000,000 give exactly the limit and still
            // replay; one microsecond more does not.
            const double held = clock_() - pressedAt_;
            // Back to the idle mark, so a release without a new press is not timed against the old
            // one.
            pressedAt_ = -1;
            // After the slider has taken the release and its last value.
            if (held <= kReplayLimitUs) QMetaObject::invokeMethod(this, [this] { UpdatePreview(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WinMivoSlideSetting::resizeEvent(QResizeEvent* event) {
    // Works from the absolute size, not from the previous one, so repeated resizing adds up no
    // error. At 515 by 500, dx is 100 and dy is 34: OK lands at (420, 460) and Cancel at (328,
    // 460).
    QDialog::resizeEvent(event);
    // OK and Cancel follow the lower right corner; the separator spans the width.
    const int dx = width() - kWidth, dy = height() - kHeight;
    pushButton1_->move(320 + dx, 426 + dy);
    pushButton3_->move(228 + dx, 426 + dy);
    separator1_->setGeometry(0, 152, width(), 4);
}

} // namespace kavio
