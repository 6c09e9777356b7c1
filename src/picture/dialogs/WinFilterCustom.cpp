/*
 * Lets the user enter a grid of filter weights and shows its effect on a small crop of the
 * picture. Edits of the controls lead to CreatePreview, which builds a filter from them with
 * CreateFilter and applies it to a copy of the crop. The settings dictionary carries the filter as
 * archived text: SetWindow spreads that text over the controls, and PushButton1_Action writes it
 * back. While isNowSetting_ is true CreateFilter returns null, which keeps changes made by code
 * from drawing half-filled grids.
 */
#include "picture/dialogs/WinFilterCustom.h"

#include "core/threads/WaitForWorker.h"
#include "messages/MC.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/MPicMng.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "picture/edit/PicEditServices.h"
#include "platform/files/FileAction.h"
#include "runtime/OpenDialog.h"
#include "runtime/PlainText.h"
#include "runtime/SaveAsDialog.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <cmath>

namespace kavio {

namespace {

const QString kFilterString = QStringLiteral("FilterString");
const QString kUserSelected = QStringLiteral("UserSelectedOK");
constexpr int kCentre = 12;

// A cell's or the weight field's number: the number its text starts with,
// 0 for none.
double LeadingNumber(const QLineEdit* field) { return Variant(field->text()).DoubleValue(); }

// A number truncated toward zero to a whole weight, within the filter's
// bounds (so no conversion goes out of range).
int64_t WholeWeight(double value) {
    // Infinity and NaN count as 0 rather than as the bound.
    if (!std::isfinite(value)) return 0;
    const double bound = double(PictureFilter::kMaxWeight);
    return int64_t(std::clamp(std::trunc(value), -bound, bound));
}

// The grid is numbered row by row, five to a row: index 5 is row 1, column 0 and lies on the ring,
// index 7 is row 1, column 2 and does not.
bool OnOuterRing(int index) {
    const int row = index / 5, column = index % 5;
    return row == 0 || row == 4 || column == 0 || column == 4;
}

// Where both file choosers open: the library's "Filter" folder.
FolderItem FilterFolder() {
    const FolderItem library = PicEditOutLink::LibFolder();
    return library.IsNull() ? FolderItem() : library.Child(QStringLiteral("Filter"));
}

QPushButton* PlainButton(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // No default button: Return in a field presses nothing.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(place);
    return b;
}

} // namespace

WinFilterCustom::WinFilterCustom(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WinFilterCustom"));
    setWindowTitle(MC::CustomFilter());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setMinimumSize(64, 64);
    resize(503, 347);
    CreateControls();
    Event_Open();
}

// The controls are not deleted here: Qt deletes them as children of the dialog or of its group
// box.
WinFilterCustom::~WinFilterCustom() = default;

void WinFilterCustom::CreateControls() {
    // The painter refers to the dialog's member and not to a copy of the picture, so each paint
    // draws what the member holds then and a new picture needs only update().
    const auto backdrop = [](const Picture& picture) {
        return [&picture](QPainter& g, int, int) {
            if (picture) g.drawImage(QPoint(0, 0), picture->Image());
        };
    };
    before_ = new DialogCanvas(this, backdrop(paramPreviewPic_));
    before_->setObjectName(QStringLiteral("Canvas1"));
    before_->setGeometry(14, 14, kPreviewSide, kPreviewSide);
    arrow_ = PlainText::NewLabel(QStringLiteral("↓"), this);
    arrow_->setObjectName(QStringLiteral("StaticText2"));
    arrow_->setAlignment(Qt::AlignCenter);
    arrow_->setGeometry(14, 136, kPreviewSide, 20);
    after_ = new DialogCanvas(this, backdrop(afterPreview_));
    after_->setObjectName(QStringLiteral("Canvas2"));
    after_->setGeometry(14, 158, kPreviewSide, kPreviewSide);

    group_ = new QGroupBox(MC::Filter(), this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    group_->setGeometry(150, 8, 339, 206);
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new QLineEdit(group_);
        cell->setObjectName(QStringLiteral("EFCell"));
        cell->setProperty("index", i);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The centre, index 12, is row 2 and column 2, so it lands at x = 22 + 2 * 60 = 142 and y
        // = 26 + 2 * 28 = 82.
        cell->setGeometry(22 + (i % 5) * 60, 26 + (i / 5) * 28, 50, 22);
        // Set before the signal is connected: the handler goes through all cells and the weight
        // field, which do not exist yet at this point.
        if (i == kCentre) cell->setText(QStringLiteral("1"));
        connect(cell, &QLineEdit::textChanged, this, [this] { EFCell_TextChange(); });
        cells_[i] = cell;
    }
    weightLabel_ = PlainText::NewLabel(MC::FilterWeight_c(), group_);
    weightLabel_->setObjectName(QStringLiteral("StaticText3"));
    weightLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    weightLabel_->setGeometry(10, 172, 80, 22);
    weight_ = new QLineEdit(QStringLiteral("1"), group_);
    weight_->setObjectName(QStringLiteral("EFWeight"));
    weight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    weight_->setGeometry(94, 172, 50, 22);
    weight_->setEnabled(false);
    automatic_ = new QCheckBox(MC::FilterAutoWeight(), group_);
    automatic_->setObjectName(QStringLiteral("CheckBox1"));
    automatic_->setChecked(true);
    automatic_->setGeometry(152, 172, 90, 22);
    clear_ = PlainButton(group_, "PushButton5", MC::FilterClear(), QRect(246, 170, 80, 26));

    modeLabel_ = PlainText::NewLabel(MC::FilterBlend_c(), this);
    modeLabel_->setObjectName(QStringLiteral("StaticText4"));
    modeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modeLabel_->setGeometry(150, 222, 70, 24);
    modes_ = new QComboBox(this);
    modes_->setObjectName(QStringLiteral("PopMode"));
    modes_->addItems({MC::FilterBlend_Replace(), MC::FilterBlend_Multiply(), MC::FilterBlend_Lighten(),
                      MC::FilterBlend_Darken(), MC::FilterBlend_Difference()});
    modes_->setGeometry(224, 222, 160, 24);
    amountLabel_ = PlainText::NewLabel(MC::FilterAmount_c(), this);
    amountLabel_->setObjectName(QStringLiteral("StaticText5"));
    amountLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amountLabel_->setGeometry(150, 254, 70, 22);
    amount_ = new QSlider(Qt::Horizontal, this);
    amount_->setObjectName(QStringLiteral("SlAlpher"));
    // CreateFilter gets 100 minus this value, so the range 1 to 100 gives 99 down to 0.
    amount_->setRange(1, 100);
    amount_->setValue(100);
    amount_->setSingleStep(1);
    amount_->setPageStep(20);
    amount_->setTracking(false); // the value is reported when the knob is released
    amount_->setGeometry(224, 254, 200, 22);

    separator_ = new QFrame(this);
    separator_->setObjectName(QStringLiteral("Separator1"));
    separator_->setFrameShape(QFrame::HLine);
    separator_->setFrameShadow(QFrame::Sunken);
    separator_->setGeometry(14, 292, 475, 2);
    load_ = PlainButton(this, "PushButton4", MC::FilterLoad_r(), QRect(14, 306, 96, 28));
    save_ = PlainButton(this, "PushButton3", MC::FilterSave_r(), QRect(114, 306, 96, 28));
    cancel_ = PlainButton(this, "PushButton2", MC::CancelStop(), QRect(293, 306, 96, 28));
    apply_ = PlainButton(this, "PushButton1", MC::Apply(), QRect(393, 306, 96, 28));

    // Connected last, so the starting values set above call no handler.
    connect(weight_, &QLineEdit::textChanged, this, [this] { EFWeight_TextChange(); });
    connect(automatic_, &QCheckBox::toggled, this, [this] { CheckBox1_Action(); });
    connect(modes_, &QComboBox::currentIndexChanged, this, [this] { PopMode_Change(); });
    connect(amount_, &QSlider::valueChanged, this, [this] { SlAlpher_ValueChanged(); });
    connect(apply_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(save_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(load_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
    connect(clear_, &QPushButton::clicked, this, [this] { PushButton5_Action(); });
}

void WinFilterCustom::Event_Open() {
    settingDic_ = PicEditPrefCenter::GetDict(SettingName());
    if (settingDic_) {
        SetWindow();
    } else {
        settingDic_ = Dictionary::Create();
        settingDic_->SetValue(QStringLiteral("EditFunctionName"), SettingName());
        // Stays false unless PushButton1_Action runs, so a cancelled dialog can be told from an
        // applied one.
        settingDic_->SetValue(kUserSelected, false);
        settingDic_->SetValue(kFilterString, QString());
        PicEditPrefCenter::SetDict(SettingName(), settingDic_);
    }
    cells_[kCentre]->setFocus();
}

void WinFilterCustom::SetWindow() {
    // The handlers still run for each control set below, but their CreatePreview does nothing. The
    // guard clears the flag on the early return too, or if something raises; left set, it would
    // stop all later previews.
    isNowSetting_ = true;
    const auto done = qScopeGuard([this] { isNowSetting_ = false; });
    const QString text = settingDic_->Lookup(kFilterString, QString()).StringValue();
    settingDic_->SetValue(kUserSelected, false);
    if (text.isEmpty()) return;
    PictureFilter filter(1);
    filter.InitWithArchive(text);
    weight_->setText(Variant(filter.Weight).StringValue());
    automatic_->setChecked(filter.Weight == 1.0);
    const auto weightText = [&filter](int64_t column, int64_t row) {
        return QString::number(filter.FilterTable(column, row));
    };
    // Smaller filters sit in the middle of the grid, with the cells around them emptied. A 3 × 3
    // filter fills rows and columns 1 to 3: its column 0, row 0 goes to cell 6 and its column 2,
    // row 2 to cell 18. A 5 × 5 filter sets every cell, so nothing has to be cleared first.
    switch (filter.FilterSize()) {
    case 1:
        for (QLineEdit* cell : cells_) cell->clear();
        cells_[kCentre]->setText(weightText(0, 0));
        break;
    case 3:
        for (QLineEdit* cell : cells_) cell->clear();
        for (int r = 1; r <= 3; ++r)
            for (int k = 1; k <= 3; ++k) cells_[r * 5 + k]->setText(weightText(k - 1, r - 1));
        break;
    case 5:
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k) cells_[r * 5 + k]->setText(weightText(k, r));
        break;
    default:
        break; // the grid stays as it is
    }
    // A mode outside the five rows shows the first.
    const int64_t mode = filter.PaintMode;
    modes_->setCurrentIndex(mode >= 0 && mode < modes_->count() ? int(mode) : 0);
    // Turns the stored share back into a slider position: 0.25 gives (1 - 0.25) * 100 = 75. The
    // clamp keeps the conversion to int in range for absurd values, and the slider then holds the
    // result within 1 to 100. A value that is not finite shows the maximum.
    const double amount = std::round((1.0 - filter.Alpher) * 100.0);
    amount_->setValue(std::isfinite(amount) ? int(std::clamp(amount, -1e6, 1e6)) : amount_->maximum());
}

std::unique_ptr<PictureFilter> WinFilterCustom::CreateFilter() const {
    // Callers must expect null: CreatePreview then keeps the last picture.
    if (isNowSetting_) return nullptr;
    int64_t values[kCells];
    bool outer = false;
    for (int i = 0; i < kCells; ++i) {
        values[i] = WholeWeight(LeadingNumber(cells_[i]));
        if (values[i] != 0 && OnOuterRing(i)) outer = true;
    }
    std::unique_ptr<PictureFilter> filter;
    // One weight on the outer ring that is not 0 after truncation makes the filter 5 × 5;
    // otherwise the inner nine cells are enough. A 0.5 in a corner truncates to 0 and so does not
    // enlarge it.
    if (outer) {
        filter = std::make_unique<PictureFilter>(5);
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k) filter->SetFilterTable(k, r, values[r * 5 + k]);
    } else {
        filter = std::make_unique<PictureFilter>(3);
        for (int r = 1; r <= 3; ++r)
            for (int k = 1; k <= 3; ++k) filter->SetFilterTable(k - 1, r - 1, values[r * 5 + k]);
    }
    // Read even while the field is disabled, which is how the sum written by EFCell_TextChange
    // reaches the filter. Unlike the cells it is not truncated: 2.5 stays 2.5.
    filter->Weight = LeadingNumber(weight_);
    // With the slider at 75, alpher_ is 25 and this gives 0.25, the value SetWindow turns back
    // into 75.
    filter->Alpher = alpher_ * 0.01;
    filter->PaintMode = mode_;
    return filter;
}

void WinFilterCustom::CreatePreview() {
    if (!paramPreviewPic_) return;
    const std::unique_ptr<PictureFilter> filter = CreateFilter();
    if (!filter) return;
    // Each preview starts from a fresh copy of the crop; filtering the last result would pile up
    // the effects of successive edits.
    Picture copy = PicEditServices::CopyPicture(paramPreviewPic_, false);
    filter->AcceptFilterToPicture(copy);
    afterPreview_ = std::move(copy);
    after_->update();
}

void WinFilterCustom::EFCell_TextChange() {
    // The running total is truncated after each cell, as whole weights add.
    double total = 0;
    // Two cells of 1.5 give 1 after the first and trunc(1 + 1.5) = 2 after the second, not 3.
    // Empty cells add 0.
    for (const QLineEdit* cell : cells_) {
        const double value = LeadingNumber(cell);
        total = std::trunc(total + (std::isfinite(value) ? value : 0.0));
    }
    // This can call EFWeight_TextChange, which ignores the change while the field is disabled; the
    // preview then comes from the call below.
    weight_->setText(QString::number(WholeWeight(total)));
    CreatePreview();
}

void WinFilterCustom::EFWeight_TextChange() {
    if (weight_->isEnabled()) CreatePreview();
}

// Only opens or closes the field for typing; the number in it stays as it was.
void WinFilterCustom::CheckBox1_Action() { weight_->setEnabled(!automatic_->isChecked()); }

void WinFilterCustom::PopMode_Change() {
    if (modes_->currentIndex() == mode_) return;
    // Stored even while SetWindow is filling the controls and no preview is made, so the next
    // filter built has the right mode. SlAlpher_ValueChanged does the same with the amount.
    mode_ = modes_->currentIndex();
    CreatePreview();
}

void WinFilterCustom::SlAlpher_ValueChanged() {
    if (alpher_ == 100 - amount_->value()) return;
    alpher_ = 100 - amount_->value();
    CreatePreview();
}

void WinFilterCustom::PushButton1_Action() {
    PicEditPrefCenter::SetDict(SettingName(), settingDic_);
    const std::unique_ptr<PictureFilter> filter = CreateFilter();
    settingDic_->SetValue(kFilterString, filter ? filter->Archive() : QString());
    settingDic_->SetValue(kUserSelected, true);
    // Hiding ends the event loop that exec() runs in ShowModal but marks the dialog as neither
    // accepted nor rejected, so the flag set above is what tells of an Apply.
    hide();
}

void WinFilterCustom::PushButton3_Action() {
    SaveAsDialog dialog;
    dialog.InitialDirectory = FilterFolder();
    dialog.SuggestedFileName = QStringLiteral("NewFilter");
    const FolderItem file = dialog.ShowModal();
    if (file.IsNull()) return;
    const std::unique_ptr<PictureFilter> filter = CreateFilter();
    if (!filter) return;
    // Made here because it depends on the widgets, which belong to the main thread; the worker
    // gets only the file and the finished text.
    const QString text = filter->Archive();
    // Written on a worker (the folder chosen may lie on a disk that does not
    // answer), the dialog waiting, disabled; beside the target and renamed
    // over it: a failed save leaves the old file as it was.
    setEnabled(false);
    WaitForWorker<bool>("kavio-filter-save", [file, text] {
        std::unique_ptr<FileAction::TextOutputStream> out = FileAction::CreateTextFile(file);
        return out && out->Write(text) && out->Close();
    }, WaitedWork::UserWaits);
    setEnabled(true);
}

void WinFilterCustom::PushButton4_Action() {
    OpenDialog dialog;
    dialog.InitialDirectory = FilterFolder();
    const FolderItem file = dialog.ShowModal();
    if (file.IsNull()) return;
    // Read on a worker, the dialog waiting, disabled. A filter's text is
    // short: what lies beyond the limit is not read.
    setEnabled(false);
    // The outer optional is empty when the wait brought no result, the inner one when the file
    // could not be opened. In both cases the dialog keeps its current filter.
    const std::optional<std::optional<QByteArray>> read =
        WaitForWorker<std::optional<QByteArray>>("kavio-filter-load", [file]() -> std::optional<QByteArray> {
            std::unique_ptr<FileAction::TextInputStream> in = FileAction::OpenTextFile(file);
            if (!in) return std::nullopt;
            QByteArray bytes = in->Read(PictureFilter::kMaxFileBytes);
            in->Close();
            return bytes;
        });
    setEnabled(true);
    if (!read || !*read) return;
    // The loaded text takes the same way into the controls as a stored setting. SetWindow
    // suppresses previews while it works, so one is asked for afterwards. An empty file leaves the
    // grid as it is.
    settingDic_->SetValue(kFilterString, QString::fromUtf8(**read));
    SetWindow();
    CreatePreview();
}

void WinFilterCustom::PushButton5_Action() {
    // Keeps the cell changes below from making a preview each. Their handler still adds up the
    // weights, so the weight field ends at 1; mode and amount are not touched.
    isNowSetting_ = true;
    const auto done = qScopeGuard([this] { isNowSetting_ = false; });
    for (QLineEdit* cell : cells_) cell->clear();
    cells_[kCentre]->setText(QStringLiteral("1"));
    cells_[kCentre]->setFocus();
}

void WinFilterCustom::SetPreviewSource(const Picture& picture) {
    Picture crop = MPicMng::NewMPicture(kPreviewSide, kPreviewSide, 32, 1, 1);
    crop->Image().fill(Qt::transparent);
    // Without a picture the crop stays fully transparent and is used all the same. The painter
    // ends with this block, before the crop is moved and read.
    if (picture) {
        // The middle of the picture at full resolution; beyond a small
        // source the crop stays transparent.
        QPainter g(&crop->Image());
        g.setCompositionMode(QPainter::CompositionMode_Source);
        // A picture 400 wide is drawn at -(200 - 60) = -140, so the crop begins at its column 140.
        // One 40 wide is drawn at -(20 - 60) = 40, with clear pixels on both sides.
        g.drawImage(QPointF(-(picture->Width() * 0.5 - 60), -(picture->Height() * 0.5 - 60)), picture->Image());
    }
    paramPreviewPic_ = std::move(crop);
    before_->update();
    CreatePreview();
}

void WinFilterCustom::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    exec();
}

DictionaryRef WinFilterCustom::GetSettingDict() {
    // Gives the caller what InitDict makes from the archived form, not settingDic_ itself.
    return PicEditOutLink::InitDict(PicEditOutLink::ArchiveDict(settingDic_));
}

void WinFilterCustom::Close() { close(); }

} // namespace kavio
