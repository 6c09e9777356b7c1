/*
 * Lets the user type a picture selection as four numbers and previews it in the view. The
 * constructor builds the controls; ShowModalWithin then records the view, its selection and the
 * picture's size, fills the fields and blocks until the dialog ends. Meanwhile typing and focus
 * changes both lead to UpdatePxRange, which reads the fields through CurrentValue and writes the
 * clipped rectangle to the view. The buttons just set isOkSelected and end the dialog, and the
 * final selection is written after the modal run.
 */
#include "picture/viewer/WinSelectionSize.h"

#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cmath>

namespace kavio {

namespace {

// A field's text as a number: decimal, truncated toward zero; empty or not a
// number reads 0.
int64_t FieldNumber(const QLineEdit* field) {
    bool ok = false;
    const double value = field->text().trimmed().toDouble(&ok);
    // A lone sign passes the fields' validator but is no number, so it reads 0. The finite test
    // comes before the cast, which is undefined for infinity and NaN.
    return ok && std::isfinite(value) ? int64_t(std::trunc(value)) : 0;
}

constexpr int kSelRowTop = 18;
constexpr int kSelRowStep = 32;
constexpr int kSelCaptionLeft = 14;
constexpr int kSelCaptionWidth = 70;
constexpr int kSelFieldWidth = 84;
constexpr int kSelRowHeight = 22;

} // namespace

WinSelectionSize::WinSelectionSize(QWidget* parent) : QDialog(parent) {
    // The size has to be set first, because CreateControls ends by placing the controls from
    // width() and height().
    Layout();
    CreateControls();
}

WinSelectionSize::~WinSelectionSize() = default;

void WinSelectionSize::Layout() {
    setWindowTitle(MC::SelectionArea());
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setMinimumSize(64, 64);
    resize(344, 222);
}

void WinSelectionSize::CreateControls() {
    pbOk_ = new QPushButton(MC::OK(), this);
    pbOk_->setObjectName(QStringLiteral("PBOk"));
    pbOk_->setDefault(true);
    pbOk_->setAutoDefault(true);
    pbCancel_ = new QPushButton(MC::Cancel(), this);
    pbCancel_->setObjectName(QStringLiteral("PBCancel"));
    // With autoDefault off, Cancel does not become the default button when it gets the focus, so
    // Enter still means OK.
    pbCancel_->setAutoDefault(false);

    // One sign and seven digits make the eight characters allowed by setMaxLength below.
    static const QRegularExpression digits(QStringLiteral("[-+]?[0-9]{0,7}"));
    const QString captions[4] = {MC::Left_c(), MC::Top_c(), MC::Width_c(), MC::Height_c()};
    const char* fieldNames[4] = {"TFLeft", "TFTop", "TFWidth", "TFHeight"};
    QLineEdit** fields[4] = {&tfLeft_, &tfTop_, &tfWidth_, &tfHeight_};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(fieldNames[i]));
        field->setValidator(new QRegularExpressionValidator(digits, field));
        field->setMaxLength(8);
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->installEventFilter(this);
        *fields[i] = field;
        captions_[i] = PlainText::NewLabel(captions[i], this);
        captions_[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        captions_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    QLabel** ranges[4] = {&lbPxLeft_, &lbPxTop_, &lbPxWidth_, &lbPxHeight_};
    const char* rangeNames[4] = {"LbPxLeft", "LbPxTop", "LbPxWidth", "LbPxHeight"};
    for (int i = 0; i < 4; ++i) {
        *ranges[i] = PlainText::NewLabel(QStringLiteral("px"), this);
        (*ranges[i])->setObjectName(QLatin1String(rangeNames[i]));
        (*ranges[i])->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    setTabOrder(tfLeft_, tfTop_);
    setTabOrder(tfTop_, tfWidth_);
    setTabOrder(tfWidth_, tfHeight_);
    setTabOrder(tfHeight_, pbCancel_);
    setTabOrder(pbCancel_, pbOk_);

    connect(pbOk_, &QPushButton::clicked, this, &WinSelectionSize::PBOk_Action);
    connect(pbCancel_, &QPushButton::clicked, this, &WinSelectionSize::PBCancel_Action);
    for (int i = 0; i < 4; ++i) {
        const int64_t member = i + 1;
        // textEdited fires for the user's typing but not for setText, so filling the fields in
        // ShowModalWithin starts no preview. Members count from 1 (left) to 4 (height), as
        // UpdatePxRange expects.
        connect(*fields[i], &QLineEdit::textEdited, this, [this, member] { UpdatePxRange(member); });
    }
    PlaceControls();
}

void WinSelectionSize::PlaceControls() {
    QLineEdit* fields[4] = {tfLeft_, tfTop_, tfWidth_, tfHeight_};
    QLabel* ranges[4] = {lbPxLeft_, lbPxTop_, lbPxWidth_, lbPxHeight_};
    const int rangeLeft = kSelCaptionLeft + kSelCaptionWidth + 4 + kSelFieldWidth + 6;
    for (int i = 0; i < 4; ++i) {
        const int top = kSelRowTop + i * kSelRowStep;
        captions_[i]->setGeometry(kSelCaptionLeft, top, kSelCaptionWidth, kSelRowHeight);
        fields[i]->setGeometry(kSelCaptionLeft + kSelCaptionWidth + 4, top, kSelFieldWidth, kSelRowHeight);
        // rangeLeft is 14 + 70 + 4 + 84 + 6 = 178, which leaves 156 pixels at the initial width of
        // 344. In a dialog narrower than 188 the difference is negative and the label gets width
        // 0.
        ranges[i]->setGeometry(rangeLeft, top, std::max(0, width() - rangeLeft - 10), kSelRowHeight);
    }
    const int buttonWidth = 96, buttonHeight = 28;
    pbOk_->setGeometry(width() - 14 - buttonWidth, height() - 12 - buttonHeight, buttonWidth, buttonHeight);
    // At width 344 Cancel starts at 130 and OK at 234, leaving a gap of 8 between them.
    pbCancel_->setGeometry(width() - 14 - 2 * buttonWidth - 8, height() - 12 - buttonHeight, buttonWidth,
                           buttonHeight);
}

void WinSelectionSize::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

bool WinSelectionSize::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        QLineEdit* fields[4] = {tfLeft_, tfTop_, tfWidth_, tfHeight_};
        for (int i = 0; i < 4; ++i) {
            // The event is only observed and then passed on, so the field still takes the focus.
            if (watched == fields[i]) UpdatePxRange(i + 1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

QLineEdit* WinSelectionSize::FieldOf(int64_t member) const {
    switch (member) {
    case int64_t(Coordinates::RectMember::Y): return tfTop_;
    case int64_t(Coordinates::RectMember::W): return tfWidth_;
    case int64_t(Coordinates::RectMember::H): return tfHeight_;
    default: return tfLeft_;
    }
}

void WinSelectionSize::ShowModalWithin(QWidget* parent, MivoImgView* view, int64_t member) {
    if (!view || !view->Image()) return;
    // setParent with a parent alone would clear the window flags and embed the dialog in it;
    // passing them with Qt::Dialog keeps it a window.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags() | Qt::Dialog);
    setWindowModality(Qt::WindowModal);
    PreviewView = view;
    initialRect = view->Selection();
    maxSize = {view->Image()->Width(), view->Image()->Height()};
    tfLeft_->setText(QString::number(initialRect.x));
    tfTop_->setText(QString::number(initialRect.y));
    tfWidth_->setText(QString::number(initialRect.w));
    tfHeight_->setText(QString::number(initialRect.h));
    QLineEdit* field = FieldOf(member);
    // Size and texts are in place before the focus is set, because FocusIn leads to UpdatePxRange,
    // which reads both.
    field->setFocus();
    field->selectAll();

    if (const ModalRunner runner = ModalHook::Get()) {
        show();
        runner(*this);
    } else {
        exec();
    }

    Coordinates::sRect result = initialRect;
    // In a 640 x 480 picture a typed 600, 10, 100, 50 becomes 600, 10, 40, 50. Without OK,
    // initialRect goes back unclipped and undoes the previews.
    if (isOkSelected) result = Coordinates::sRectAnd(CurrentValue(), {0, 0, maxSize.w, maxSize.h});
    // The view may have been deleted during the modal run; the QPointer is then null and nothing
    // is written.
    if (MivoImgView* target = PreviewView.data()) {
        target->SelectRect(result);
        target->Redraw();
    }
    PreviewView = nullptr;
    close();
}

void WinSelectionSize::UpdatePxRange(int64_t member) {
    const Coordinates::sRect cur = CurrentValue();
    QLabel* ranges[4] = {lbPxLeft_, lbPxTop_, lbPxWidth_, lbPxHeight_};
    // Position and size limit each other: in a picture 640 wide, a width of 10 lets left go up to
    // 630, and a left of 600 lets the width go up to 40.
    const int64_t maxima[4] = {maxSize.w - cur.w, maxSize.h - cur.h, maxSize.w - cur.x, maxSize.h - cur.y};
    for (QLabel* label : ranges) label->setText(QStringLiteral("px"));
    if (member >= 1 && member <= 4) {
        ranges[member - 1]->setText(QStringLiteral("px (0 - ") + QString::number(maxima[member - 1]) +
                                    QLatin1Char(')'));
    }
    if (MivoImgView* view = PreviewView.data()) {
        view->SelectRect(Coordinates::sRectAnd(cur, {0, 0, maxSize.w, maxSize.h}));
        view->Redraw();
    }
}

Coordinates::sRect WinSelectionSize::CurrentValue() const {
    return {FieldNumber(tfLeft_), FieldNumber(tfTop_), FieldNumber(tfWidth_), FieldNumber(tfHeight_)};
}

void WinSelectionSize::PBOk_Action() {
    // Set before done(), since ShowModalWithin reads the flag once the modal run returns. Escape
    // does not come through here and leaves it false.
    isOkSelected = true;
    done(QDialog::Accepted);
}

void WinSelectionSize::PBCancel_Action() {
    isOkSelected = false;
    done(QDialog::Rejected);
}

} // namespace kavio
