/*
 * Lets the user set format, quality and size limit of a picture writer, with a live preview and an
 * estimated file size. The controls are filled from the caller's writer, then a working copy of it
 * is made; the handlers change only that copy and end in UpdatePreview, which encodes what the
 * left view displays, shows the result decoded on the right, and encodes a small sample for the
 * estimate. That sample is cached and dropped when the picture or the size limit changes. OK
 * writes the copy's settings back to the caller's writer, to which the dialog holds a pointer
 * until the modal call ends.
 */
#include "export/settings/WinKavioGraphicsExporterSettimgsWithResizer.h"

#include "core/errors/ErrMng.h"
#include "core/geometry/TextRoom.h"
#include "core/util/Helpers.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "model/bundle/BundlePictures.h"
#include "platform/imaging/ImageFile.h"
#include "platform/imaging/PictureFactory.h"
#include "runtime/PlainText.h"
#include "style/StyleText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("WinKavioGraphicsExporterSettimgsWithResizer.UpdatePreview");
constexpr int kWindowWidth = 423;
constexpr int kWindowHeight = 388;
constexpr int kBottomTop = 107;        // PlBottomCont's top in the window
constexpr int kRowMove = 36;           // the lift without size controls
constexpr int kNoteRoom = 40;          // two lines of the writer's note
constexpr int kBlock = 8;              // the estimate's sample: 24 x 24 blocks of 8 x 8
constexpr int kBlocksPerSide = 24;
// 90000 pixels are, for example, 300 x 300: up to here the whole picture serves as the sample.
// Above it the sample is 24 x 8 = 192 pixels a side, 36864 in all, whatever the picture's size.
constexpr int64_t kWholeSampleMax = 90000;
constexpr int64_t kFileOverhead = 2700; // bytes of a sample file counted once

QLabel* NewLabel(QWidget* parent, const QString& text, int x, int y, int w, int h,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = PlainText::NewLabel(text, parent);
    label->setGeometry(x, y, w, h);
    label->setAlignment(align);
    return label;
}

QFont SmallFont(const QWidget* w) {
    QFont font = w->font();
    font.setPointSize(11);
    return font;
}

} // namespace

// The random seed differs from one dialog to the next, so the estimate for the same large picture
// may differ a little between two openings.
WinKavioGraphicsExporterSettimgsWithResizer::WinKavioGraphicsExporterSettimgsWithResizer(QWidget* parent)
    : QDialog(parent), random_(std::random_device{}()) {
    CreateControls();
}

WinKavioGraphicsExporterSettimgsWithResizer::~WinKavioGraphicsExporterSettimgsWithResizer() = default;

// Builds the controls at fixed window coordinates and connects the signals last, so the starting
// values set here run no handler.
void WinKavioGraphicsExporterSettimgsWithResizer::CreateControls() {
    setWindowTitle(MC::Option());
    setSizeGripEnabled(false);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kWindowWidth, kWindowHeight);

    lbFormat_ = NewLabel(this, MC::Format_c(), 20, 28, 60, 20, Qt::AlignRight | Qt::AlignVCenter);
    pmFormat_ = new QComboBox(this);
    pmFormat_->setGeometry(92, 27, 108, 20);
    cbMaxSize_ = new QCheckBox(MC::MaxSize_c(), this);
    cbMaxSize_->setGeometry(235, 28, 99, 20);
    TextRoom::WidenRight(cbMaxSize_, kWindowWidth - 20);
    lbQuality_ = NewLabel(this, MC::Quality_c(), 20, 61, 60, 20, Qt::AlignRight | Qt::AlignVCenter);
    slQuality_ = new QSlider(Qt::Horizontal, this);
    slQuality_->setGeometry(92, 60, 108, 23);
    slQuality_->setRange(0, 100);
    slQuality_->setValue(50);
    slQuality_->setSingleStep(1);
    slQuality_->setPageStep(20);
    slQuality_->setTracking(true);
    // The value under the slider, clear of its knob.
    lbQualityValue_ = NewLabel(this, QStringLiteral("0"), 92, 80, 108, 20, Qt::AlignCenter);
    lbQualityValue_->setFont(SmallFont(this));
    tfMaxSizePx_ = new QLineEdit(QStringLiteral("800"), this);
    tfMaxSizePx_->setGeometry(283, 60, 80, 22);
    tfMaxSizePx_->setAlignment(Qt::AlignRight);
    tfMaxSizePx_->setEnabled(false);
    lbSizePx_ = NewLabel(this, QStringLiteral("px"), 375, 62, 28, 20);

    // The lower panel; its children are placed in the panel's coordinates.
    plBottomCont_ = new QWidget(this);
    plBottomCont_->setGeometry(-1, kBottomTop, 425, 283);
    // Turns window coordinates into the panel's: the panel starts at x = -1 and y = 107, so (19,
    // 118) in the window becomes (20, 11) in the panel.
    const auto onPanel = [](int x, int y) { return QPoint(x + 1, y - kBottomTop); };
    label4_ = NewLabel(plBottomCont_, MC::Original(), 0, 0, 67, 20);
    label4_->move(onPanel(19, 118));
    label5_ = NewLabel(plBottomCont_, MC::Preview(), 0, 0, 67, 20);
    label5_->move(onPanel(222, 118));
    pvOrg_ = new MivoImgView(plBottomCont_);
    pvOrg_->setGeometry(QRect(onPanel(19, 136), QSize(180, 180)));
    pvOrg_->setFocusPolicy(Qt::StrongFocus);
    pvComp_ = new MivoImgView(plBottomCont_);
    pvComp_->setGeometry(QRect(onPanel(222, 136), QSize(180, 180)));
    pvComp_->setFocusPolicy(Qt::NoFocus);
    lbSize_ = NewLabel(plBottomCont_, MC::FileSize(), 0, 0, 173, 20);
    lbSize_->move(onPanel(19, 346));
    lbSize_->setFont(SmallFont(this));
    lbNote_ = NewLabel(plBottomCont_, QString(), 0, 0, 385, kNoteRoom - 4, Qt::AlignLeft | Qt::AlignTop);
    lbNote_->move(onPanel(19, 322));
    lbNote_->setFont(SmallFont(this));
    lbNote_->setWordWrap(true);
    lbNote_->hide();
    // Covers the same 180 x 180 square as the left view, and is created after it so that it is
    // stacked above it.
    lbLoading_ = NewLabel(plBottomCont_, MC::Loading_r(), 0, 0, 180, 180, Qt::AlignCenter);
    lbLoading_->move(onPanel(19, 136));
    lbLoading_->setFont(SmallFont(this));
    lbLoading_->hide();
    pbCancel_ = new QPushButton(MC::Cancel(), plBottomCont_);
    // Without this, Cancel would become the default button when it gets the focus, and Return
    // would press it instead of OK.
    pbCancel_->setAutoDefault(false);
    pbOK_ = new QPushButton(MC::OK(), plBottomCont_);
    pbOK_->setDefault(true);
    PlaceButtons();

    connect(pmFormat_, &QComboBox::currentIndexChanged, this, [this] { PMFormat_Change(); });
    connect(slQuality_, &QSlider::valueChanged, this, [this] { SlQuality_ValueChanged(); });
    connect(tfMaxSizePx_, &QLineEdit::textChanged, this, [this] { TFMaxSizePx_TextChange(); });
    connect(cbMaxSize_, &QCheckBox::toggled, this, [this] { CBMaxSize_Action(); });
    connect(pbCancel_, &QPushButton::clicked, this, [this] { PBCancel_Action(); });
    connect(pbOK_, &QPushButton::clicked, this, [this] { PBOK_Action(); });
    connect(pvOrg_, &MivoImgView::ScrollChanged, this, [this] { PVOrg_ScrollChanged(); });
    connect(pvComp_, &MivoImgView::Open, this, [this] { PVComp_Open(); });
    PVComp_Open(); // the view only shows pictures, also before it is first shown
}

// Stretches the panel from its top to the window's lower edge and places both buttons from the
// lower right. At 423 x 388 with the panel at 107, the panel is 425 x 281 and OK stands at (325,
// 243) in it, which leaves 19 pixels to the window's right edge and 18 below; Cancel ends 12
// pixels left of OK.
void WinKavioGraphicsExporterSettimgsWithResizer::PlaceButtons() {
    // Anchored to the window's bottom-right corner; the panel grows with the
    // window and draws nothing of its own.
    const int panelTop = plBottomCont_->y();
    plBottomCont_->resize(std::max(0, width() + 2), std::max(0, height() - panelTop));
    const int bottom = height() - panelTop; // in the panel
    const int right = width() + 1;
    pbOK_->setGeometry(right - 19 - 80, bottom - 18 - 20, 80, 20);
    pbCancel_->setGeometry(right - 19 - 80 - 12 - 80, bottom - 18 - 20, 80, 20);
}

// Qt holds this event back while the window is hidden, so the methods that change the height
// before showing call PlaceButtons themselves.
void WinKavioGraphicsExporterSettimgsWithResizer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceButtons();
}

// A writer without a settings dialog counts as confirmed: true comes back at once and the writer
// is left as it is. Otherwise a dialog is made for this one request, modal within the parent when
// there is one.
bool WinKavioGraphicsExporterSettimgsWithResizer::RequestSettings(KavioGraphicsExporter& exporter,
                                                                  const PictureLaterRef& sample, QWidget* parent) {
    if (!exporter.HasSettingsDialog()) return true;
    WinKavioGraphicsExporterSettimgsWithResizer dialog(parent);
    KavioGraphicsSettingBase& base = dialog;
    return parent ? base.ShowModalWithIn(parent, sample, exporter) : base.ShowModal(sample, exporter);
}

// The answer comes from isOkSelected_, which the button handlers set, not from exec(). The pointer
// to the caller's writer is cleared afterwards, since the dialog object may outlive that writer.
bool WinKavioGraphicsExporterSettimgsWithResizer::ShowModal(const PictureLaterRef& sample,
                                                            KavioGraphicsExporter& exporter) {
    InitWhileReading(sample, exporter);
    setWindowModality(Qt::ApplicationModal);
    exec();
    orgExporter_ = nullptr;
    return isOkSelected_;
}

// The flags are handed to setParent because the call without them would turn the dialog into a
// plain child widget inside the parent. Without a parent there is no window to be modal within, so
// the whole application is blocked.
bool WinKavioGraphicsExporterSettimgsWithResizer::ShowModalWithIn(QWidget* parent, const PictureLaterRef& sample,
                                                                   KavioGraphicsExporter& exporter) {
    // A sheet: modal within the parent window only.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags());
    InitWhileReading(sample, exporter);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    exec();
    orgExporter_ = nullptr;
    return isOkSelected_;
}

void WinKavioGraphicsExporterSettimgsWithResizer::Init(const Picture& sample, KavioGraphicsExporter& exporter) {
    InitWhileReading(PictureLater::Now(sample), exporter);
}

// Fills the dialog in a fixed order: layout, sample, format, quality, size limit, and only then
// the working copy. The format must come before the quality, because choosing JPEG puts the slider
// at 50.
void WinKavioGraphicsExporterSettimgsWithResizer::InitWhileReading(const PictureLaterRef& sample,
                                                                   KavioGraphicsExporter& exporter) {
    InitLayout(exporter.IsFormatChangableInSettingsDialog, exporter.IsSizeChangableInSettingsDialog);
    if (!exporter.SettingsNote.isEmpty()) ShowNote(exporter.SettingsNote);
    pvOrg_->EnableModeScroll = true;
    pvOrg_->EnableModeSelect = false;
    pvOrg_->EnableModeZoom = false;
    const bool came = !sample || sample->Came();
    if (came) {
        const Picture given = sample ? sample->Get() : nullptr;
        lbSize_->setVisible(bool(given));
        pvOrg_->SetImage(given ? given : PicAbout());
    } else {
        lbSize_->hide();
        lbLoading_->show();
    }

    // The rows; the one of the writer's format is selected as it comes.
    {
        // Filling an empty combo box selects its first row, which would run PMFormat_Change for a
        // format nobody chose. The index is put back to -1 so that selecting row 0 below is a
        // change too and runs the handler.
        const QSignalBlocker block(pmFormat_);
        pmFormat_->clear();
        for (const QString& name : KavioGraphicsExporter::SupportedFormats(true)) pmFormat_->addItem(name);
        pmFormat_->setCurrentIndex(-1);
    }
    // The comparison ignores case. A type that is empty or not in the list leaves no row selected.
    const QString type = exporter.OutputFileType();
    for (int i = 0; i < pmFormat_->count(); ++i) {
        if (!type.isEmpty() && pmFormat_->itemText(i).compare(type, Qt::CaseInsensitive) == 0) {
            pmFormat_->setCurrentIndex(i);
            break;
        }
    }
    // What is shown is what a run writes, whether the dialog ends with OK or
    // Cancel: a writer at the encoder's default (-1) shows that default. A
    // format without a quality keeps its "-".
    slQuality_->setValue(int(std::clamp<int64_t>(exporter.QualityWritten(), 0, 100)));
    // Set here because SlQuality_ValueChanged returns before it reaches the label as long as there
    // is no working copy.
    if (slQuality_->isEnabled()) lbQualityValue_->setText(QString::number(slQuality_->value()));
    cbMaxSize_->setChecked(exporter.IsLimitMaxSizePx);
    tfMaxSizePx_->setText(QString::number(exporter.MaxSizePx));

    orgExporter_ = &exporter;
    // Made after the controls are filled: in a new dialog exporter_ is null until here, so the
    // setters above change no settings and encode nothing. The one UpdatePreview below then does
    // it all once.
    exporter_ = std::make_unique<KavioGraphicsExporter>(exporter.SettingsDescription());
    UpdatePreview();
    // Asked for last, so that ShowSample finds the working copy ready. Until the picture comes,
    // the user can already change the settings.
    if (!came) sample->WhenCame(this, [this](const Picture& given) { ShowSample(given); });
}

// Swaps the late sample in. The cached estimate sample has to go, because UpdatePreview makes a
// new one only when there is none and would go on measuring the earlier picture.
void WinKavioGraphicsExporterSettimgsWithResizer::ShowSample(const Picture& sample) {
    lbLoading_->hide();
    lbSize_->setVisible(bool(sample));
    pvOrg_->SetImage(sample ? sample : PicAbout());
    compSample_ = nullptr;
    UpdatePreview();
}

// Without size controls the quality row takes their place beside the format. The label goes from
// (20, 61) to (205, 28), an offset of (185, -33), and the slider and its value move by the same
// amount. The panel rises by 36 to 71 and the window shrinks from 388 to 352.
void WinKavioGraphicsExporterSettimgsWithResizer::InitLayout(bool formatChangeable, bool sizeChangeable) {
    pmFormat_->setEnabled(formatChangeable);
    if (sizeChangeable) return;
    cbMaxSize_->hide();
    tfMaxSizePx_->hide();
    lbSizePx_->hide();
    const QPoint offset = QPoint(205, 28) - lbQuality_->pos();
    for (QWidget* w : {static_cast<QWidget*>(lbQuality_), static_cast<QWidget*>(slQuality_),
                       static_cast<QWidget*>(lbQualityValue_)})
        w->move(w->pos() + offset);
    plBottomCont_->move(plBottomCont_->x(), plBottomCont_->y() - kRowMove);
    resize(width(), height() - kRowMove);
    PlaceButtons();
}

void WinKavioGraphicsExporterSettimgsWithResizer::ShowNote(const QString& note) {
    lbNote_->setText(note);
    // isVisibleTo answers whether the note would show once the dialog does; isVisible would be
    // false before that. So the room is added once, and a later note only replaces the text.
    if (lbNote_->isVisibleTo(this)) return;
    lbNote_->show();
    lbSize_->move(lbSize_->x(), lbSize_->y() + kNoteRoom);
    resize(width(), height() + kNoteRoom);
    PlaceButtons();
}

// ---- handlers

void WinKavioGraphicsExporterSettimgsWithResizer::PMFormat_Change() {
    const int row = pmFormat_->currentIndex();
    // No row is selected, as after the list was emptied: the controls keep their state.
    if (row < 0) return;
    const QString text = pmFormat_->itemText(row);
    if (text == QStringLiteral("JPEG")) {
        // Enabled before the value is set, since the slider's handler ignores a disabled slider.
        slQuality_->setEnabled(true);
        slQuality_->setValue(50);
        lbQualityValue_->setEnabled(true);
        lbQualityValue_->setText(QString::number(slQuality_->value()));
        // The slider may have stood at 50 already (disabled): the working
        // copy takes the value it shows all the same.
        SlQuality_ValueChanged();
    } else {
        // Disabled before it is moved to 100, so that its handler returns early: the copy's
        // quality stays as it was and the handler does not write 100 where "-" belongs.
        slQuality_->setEnabled(false);
        slQuality_->setValue(100);
        lbQualityValue_->setEnabled(false);
        lbQualityValue_->setText(QStringLiteral("-"));
    }
    // False while the dialog is being filled, and when the copy has this type already; nothing is
    // encoded again then. The estimate sample is kept, as its pixels do not depend on the format.
    if (exporter_ && text.compare(exporter_->OutputFileType(), Qt::CaseInsensitive) != 0) {
        exporter_->SetOutputFileType(text);
        UpdatePreview();
    }
}

void WinKavioGraphicsExporterSettimgsWithResizer::SlQuality_ValueChanged() {
    if (!exporter_ || !slQuality_->isEnabled()) return;
    const int value = slQuality_->value();
    // Only a real change is encoded again; PMFormat_Change may call this a second time with the
    // same value.
    if (value != exporter_->Quality) {
        exporter_->Quality = value;
        UpdatePreview();
    }
    lbQualityValue_->setText(QString::number(value));
}

// The typed limit goes to the copy at each keystroke. A value below 1 does not scale the preview.
void WinKavioGraphicsExporterSettimgsWithResizer::TFMaxSizePx_TextChange() {
    if (!exporter_) return;
    exporter_->MaxSizePx = StyleText::IntVal(tfMaxSizePx_->text());
    compSample_ = nullptr;
    UpdatePreview();
}

// Switching the limit on starts it at the sample's longer side, so nothing shrinks yet: 4000 x
// 3000 gives 4000, a scale of 1. Without a sample, or when switched off, it is 0.
void WinKavioGraphicsExporterSettimgsWithResizer::CBMaxSize_Action() {
    if (!exporter_) return;
    const bool on = cbMaxSize_->isChecked();
    const Picture& sample = pvOrg_->Image();
    const int64_t d = on && sample ? std::max(sample->Width(), sample->Height()) : 0;
    exporter_->IsLimitMaxSizePx = on;
    exporter_->MaxSizePx = d;
    compSample_ = nullptr;
    UpdatePreview();
    if (on) {
        tfMaxSizePx_->setText(QString::number(d));
        tfMaxSizePx_->setEnabled(true);
        tfMaxSizePx_->setFocus();
        tfMaxSizePx_->selectAll();
    } else {
        tfMaxSizePx_->clear();
        tfMaxSizePx_->setEnabled(false);
        pvOrg_->setFocus();
    }
}

void WinKavioGraphicsExporterSettimgsWithResizer::PBCancel_Action() {
    isOkSelected_ = false;
    done(QDialog::Rejected);
}

// Format, quality, size limit and its switch are the settings that go back to the caller's writer.
// They are written before done(), so the writer is complete when the modal call returns.
void WinKavioGraphicsExporterSettimgsWithResizer::PBOK_Action() {
    isOkSelected_ = true;
    if (orgExporter_ && exporter_) {
        orgExporter_->SetFormat(exporter_->Format());
        orgExporter_->Quality = exporter_->Quality;
        orgExporter_->MaxSizePx = exporter_->MaxSizePx;
        orgExporter_->IsLimitMaxSizePx = exporter_->IsLimitMaxSizePx;
    }
    done(QDialog::Accepted);
}

// The estimate sample is kept while scrolling, so only the compared part changes and the size is
// still measured on the same pixels.
void WinKavioGraphicsExporterSettimgsWithResizer::PVOrg_ScrollChanged() { UpdatePreview(); }

void WinKavioGraphicsExporterSettimgsWithResizer::PVComp_Open() {
    pvComp_->EnableModeSelect = false;
    pvComp_->EnableModeScroll = false;
    pvComp_->EnableModeZoom = false;
}

// ---- preview and estimate

QByteArray WinKavioGraphicsExporterSettimgsWithResizer::Encode(const Picture& picture) const {
    // The limit is set aside during encoding and put back afterwards. The preview is already
    // scaled by the caller, and a 192-pixel sample shrunk to a limit of 100 would give bytes that
    // no longer match the pixel count used in the estimate. Needs the working copy to exist.
    const int64_t maxSize = exporter_->MaxSizePx;
    exporter_->MaxSizePx = 0; // the picture is encoded as it is
    const QByteArray bytes = exporter_->EncodedPicture(picture);
    exporter_->MaxSizePx = maxSize;
    return bytes;
}

// Computes the scale of the written picture, shows the displayed part at that scale after encoding
// and decoding, then updates the size line. For 4000 x 3000 with a limit of 800 the scale is the
// smallest of 0.2, 0.267 and 1, so 0.2; the 1 keeps small pictures from being enlarged.
void WinKavioGraphicsExporterSettimgsWithResizer::UpdatePreview() {
    if (!exporter_) return;
    const Picture& sample = pvOrg_->Image();
    const double w = sample ? double(sample->Width()) : 0.0;
    const double h = sample ? double(sample->Height()) : 0.0;
    double s = 1.0;
    if (exporter_->IsLimitMaxSizePx && exporter_->MaxSizePx >= 1 && w > 0 && h > 0)
        s = std::min({double(exporter_->MaxSizePx) / w, double(exporter_->MaxSizePx) / h, 1.0});

    Picture v = pvOrg_->DisplayImage();
    // Nothing to show yet, as when the sample is still being read: the estimate is left out too.
    if (!v) return;
    if (s != 1.0) {
        // At least one pixel a side: 180 at a scale of 0.2 gives 36, while 180 at 0.001 gives 1
        // instead of an empty picture.
        const int64_t vw = int64_t(std::trunc(std::max(1.0, s * v->Width())));
        const int64_t vh = int64_t(std::trunc(std::max(1.0, s * v->Height())));
        Picture scaled = imaging::NewPicture(vw, vh, 32, 1, 1);
        QPainter painter(&scaled->Image());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, double(vw), double(vh)), v->Image());
        painter.end();
        v = scaled;
    }

    // Encoded and read back in memory: the dialog touches no disk.
    const QByteArray preview = Encode(v);
    // When encoding or decoding fails, the right view keeps its last picture and the estimate is
    // still tried.
    if (!preview.isEmpty()) {
        QString why;
        const Picture decoded = OSLib::PictureAsStoredFromBytes(preview, &why);
        if (decoded) {
            pvComp_->SetImage(decoded);
            pvComp_->Redraw();
        } else {
            ErrMng::LogError(kSender, QStringLiteral("failed to open picture : ") + why);
        }
    }

    // Reused for changes of quality and format, so a different figure comes from the setting and
    // not from newly drawn blocks.
    if (!compSample_) compSample_ = CreateCompSamplePicture(sample, s);
    if (!compSample_) return;
    const QByteArray encoded = Encode(compSample_);
    if (encoded.isEmpty()) return;
    const int64_t length = encoded.size();
    // Pixels of the written picture against those of the sample: 4000 x 3000 at 0.2 gives 480000,
    // against 36864 for a sample made of blocks.
    const int64_t a = int64_t(std::trunc(w * s * h * s));
    const int64_t b = int64_t(compSample_->Width()) * compSample_->Height();
    lbSize_->setText(MC::FileSize() + QStringLiteral(" : ") + EstimateText(EstimateBytes(a, b, length)));
}

// Scales only the bytes above the fixed overhead by the pixel ratio, then adds the overhead once.
// With 480000 pixels, 36864 in the sample and 20000 sample bytes: 13.02 x 17300 + 2700, about
// 227960. A sample of 100 bytes gives about -31154, which EstimateText shows as "-".
int64_t WinKavioGraphicsExporterSettimgsWithResizer::EstimateBytes(int64_t pixels, int64_t samplePixels,
                                                                    int64_t sampleBytes) {
    if (samplePixels <= 0) return 0;
    const double e = double(pixels) / double(samplePixels) * double(sampleBytes - kFileOverhead) + double(kFileOverhead);
    return Math::TruncSat(e);
}

QString WinKavioGraphicsExporterSettimgsWithResizer::EstimateText(int64_t bytes) {
    // A sample file shorter than its overhead can give a small or negative
    // estimate: no figure then.
    if (bytes <= 1024) return QStringLiteral("-");
    return TypeExchanger::TCast_MakeSizeStr(bytes, QStringLiteral("###"));
}

// Picks the pixels the estimate is measured on. A large picture is represented by 576 blocks from
// random places, copied unscaled so that they keep the picture's own detail. The scale only rules
// out values of 0 or less; the blocks come from the unscaled picture.
Picture WinKavioGraphicsExporterSettimgsWithResizer::CreateCompSamplePicture(const Picture& picture, double scale) {
    if (!picture || scale <= 0) return nullptr;
    const int64_t pw = picture->Width(), ph = picture->Height();
    if (pw * ph <= kWholeSampleMax) return picture;
    try {
        const int side = kBlock * kBlocksPerSide;
        Picture out = imaging::NewPicture(side, side, 32, 1, 1);
        // Whole blocks only: a width of 4003 gives 500, and as the random number stays below 1,
        // the last start is 499 x 8 = 3992. Starts at multiples of 8 match the 8 x 8 blocks JPEG
        // codes, so no edges are added inside a block.
        const int64_t bw = pw / kBlock, bh = ph / kBlock;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        QPainter painter(&out->Image());
        // Copies the pixels with their transparency instead of blending them with what the new
        // picture holds.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int by = 0; by < kBlocksPerSide; ++by) {
            for (int bx = 0; bx < kBlocksPerSide; ++bx) {
                const double r1 = unit(random_);
                const double r2 = unit(random_);
                const int sx = kBlock * int(std::trunc(r1 * double(bw)));
                const int sy = kBlock * int(std::trunc(r2 * double(bh)));
                painter.drawImage(QPoint(bx * kBlock, by * kBlock), picture->Image(), QRect(sx, sy, kBlock, kBlock));
            }
        }
        return out;
    } catch (const ErrMng::KavioException&) {
        // Without a sample UpdatePreview leaves the size line as it is, and tries to make one
        // again at the next refresh.
        return nullptr;
    }
}

} // namespace kavio
