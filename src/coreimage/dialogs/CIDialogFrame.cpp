/*
 * Builds a modal dialog from its WindowSpec and then serves its controls by name. The constructor
 * sets the window up, creates each control and chains the tab order. Afterwards a slider move
 * finds its row through the slider's object name, rewrites the value label and, if the preview box
 * is ticked, requests a preview. Input converts the slider's current integer into the filter's
 * number, while ValueText makes the displayed text, so the two can differ in unit. OK updates the
 * filter before it sets the answer and hides the window.
 */
#include "coreimage/dialogs/CIDialogFrame.h"

#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <utility>

namespace kavio::CIDialogs {

QString FormatByPattern(double value, const char* pattern) {
    const QByteArray p(pattern);
    const qsizetype dot = p.indexOf('.');
    const int decimals = dot < 0 ? 0 : int(p.size() - dot - 1);
    // QString::number never looks at the locale.
    return QString::number(value, 'f', decimals);
}

// The name is fixed because CBPreview() looks the box up by it.
Control PreviewAt(QRect rect, int tab) { return {ControlKind::PreviewBox, "CBPreview", rect, tab, &MC::Preview}; }
Control OkAt(const char* name, QRect rect, int tab) { return {ControlKind::OkButton, name, rect, tab, &MC::OK}; }
Control CancelAt(const char* name, QRect rect, int tab) {
    return {ControlKind::CancelButton, name, rect, tab, &MC::Cancel};
}

} // namespace kavio::CIDialogs

namespace kavio {

using namespace CIDialogs;

namespace {

// The radians of an angle row: divided first, multiplied second, with
// this constant rather than pi.
constexpr double kPi = 3.141592;

QString CaptionText(const Control& c) {
    return c.caption ? c.caption(QString()) : QString();
}

// A caption longer than its label (some translations are) gets a smaller
// font rather than losing its end.
void FitCaption(QLabel* label) {
    QFont font = label->font();
    // Shrinks in half-point steps and stops at 6.5 points or below, so the loop ends even for a
    // text that never fits. A font sized in pixels reports -1 points and is left alone.
    while (font.pointSizeF() > 6.5 && QFontMetricsF(font).horizontalAdvance(label->text()) > label->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

} // namespace

// spec_ is a reference, not a copy: the WindowSpec must outlive the window, as the rows are read
// at every slider move.
CIDialogFrame::CIDialogFrame(const WindowSpec& spec) : spec_(spec) {
    Layout();
    CreateControls();
}

CIDialogFrame::~CIDialogFrame() = default;

void CIDialogFrame::Layout() {
    setWindowTitle(spec_.title(QString()));
    // Movable and modal; a title, no close, zoom or minimise button asked
    // for: a minimised modal dialog would leave the program held by a window
    // the user cannot see (should a window manager minimise it all the same,
    // it comes back at once: ModalWindows).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWindowWidth, spec_.height);
    setModal(true);
    setProperty("Composite", spec_.composite);
}

void CIDialogFrame::CreateControls() {
    std::vector<std::pair<int, QWidget*>> tabbed;
    for (const Control& c : spec_.controls) {
        QWidget* w = MakeControl(c);
        // The object name links a control to its row and to the lookups by name. It is set after
        // MakeControl returns, so code in there must use c.name.
        w->setObjectName(QLatin1String(c.name));
        w->setGeometry(c.rect);
        // Must follow setGeometry, since FitCaption measures against the label's width.
        if (c.kind == ControlKind::Caption) FitCaption(static_cast<QLabel*>(w));
        // Controls that take no focus, such as plain labels, are left out of the tab chain.
        if (w->focusPolicy() != Qt::NoFocus) tabbed.emplace_back(c.tabIndex, w);
    }
    // Stable, so controls with equal tab indexes keep their creation order.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each call links one neighbouring pair, so the pairs must be passed from first to last to
    // form a single chain.
    for (size_t i = 1; i < tabbed.size(); ++i) setTabOrder(tabbed[i - 1].second, tabbed[i].second);
}

QWidget* CIDialogFrame::MakeControl(const Control& c) {
    switch (c.kind) {
    case ControlKind::Caption: {
        auto* label = PlainText::NewLabel(CaptionText(c), this);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::Slider: {
        const SliderRow* row = RowOf(QLatin1String(c.name));
        auto* slider = new QSlider(Qt::Horizontal, this);
        // The range goes first, because setValue clamps to the range in force and Qt's default
        // ends at 99. Both precede the connect, so the initial value triggers neither a label
        // update nor a preview. A slider without a row keeps Qt's defaults.
        if (row) {
            slider->setRange(row->minimum, row->maximum);
            slider->setValue(row->initial);
        }
        slider->setSingleStep(1);
        // Page keys and clicks in the groove also move by a single unit.
        slider->setPageStep(1);
        // With tracking on, valueChanged arrives during a drag and not just on release, which
        // keeps the value label in step.
        slider->setTracking(true);
        slider->setTickPosition(QSlider::NoTicks);
        connect(slider, &QSlider::valueChanged, this, [this, slider] { Slider_ValueChanged(slider); });
        return slider;
    }
    case ControlKind::ValueLabel: {
        auto* label = PlainText::NewLabel(QString(), this);
        label->setAlignment(Qt::AlignCenter);
        QFont small = label->font();
        small.setPointSize(10);
        label->setFont(small);
        // The text comes from the row's initial value and not from the slider, so the label may be
        // created before its slider.
        for (const SliderRow& row : spec_.rows)
            if (qstrcmp(row.valueLabel, c.name) == 0) label->setText(ValueText(row, row.initial));
        return label;
    }
    case ControlKind::PreviewBox: {
        auto* box = new QCheckBox(CaptionText(c), this);
        box->setChecked(true);
        // clicked is emitted for the user's clicks but not for setChecked, so ticking the box from
        // code requests no preview.
        connect(box, &QCheckBox::clicked, this, [this](bool checked) { CBPreview_Action(checked); });
        return box;
    }
    case ControlKind::OkButton: {
        auto* ok = new QPushButton(CaptionText(c), this);
        // Return presses OK whichever control has the focus.
        ok->setAutoDefault(false);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { OK_Action(); });
        return ok;
    }
    case ControlKind::CancelButton: {
        auto* cancel = new QPushButton(CaptionText(c), this);
        // Buttons in a QDialog are auto-default unless told otherwise; a focused Cancel would then
        // take Return away from OK.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { Cancel_Action(); });
        return cancel;
    }
    }
    // Reached only by a kind outside the enumeration; the caller dereferences the result, so it
    // must not be null.
    return new QWidget(this);
}

const SliderRow* CIDialogFrame::RowOf(const QString& slider) const {
    for (const SliderRow& row : spec_.rows)
        if (slider == QLatin1String(row.slider)) return &row;
    return nullptr;
}

QSlider* CIDialogFrame::Slider(const char* name) const {
    // Matches class and object name among direct children, so a name belonging to another kind of
    // control gives nullptr.
    return findChild<QSlider*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QLabel* CIDialogFrame::Label(const char* name) const {
    return findChild<QLabel*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QPushButton* CIDialogFrame::Button(const char* name) const {
    return findChild<QPushButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QCheckBox* CIDialogFrame::CBPreview() const {
    return findChild<QCheckBox*>(QStringLiteral("CBPreview"), Qt::FindDirectChildrenOnly);
}

QString CIDialogFrame::ValueText(const SliderRow& row, int v) {
    // For v = 25, divisor 10 and "0.0" the text is "2.5"; an angle row ignores the divisor and
    // shows degrees, so 45 with "##0.0" is "45.0".
    if (!row.pattern) return QString::number(v);
    return FormatByPattern(row.angle ? double(v) : double(v) / row.divisor, row.pattern);
}

double CIDialogFrame::Input(const char* slider) const {
    const SliderRow* row = RowOf(QLatin1String(slider));
    const QSlider* control = Slider(slider);
    // Both are needed: the row gives the conversion and the control the current position.
    if (!row || !control)
        throw KeyNotFoundException(QStringLiteral("%1: no slider row %2")
                                       .arg(QLatin1String(metaObject()->className()), QLatin1String(slider)));
    const double v = control->value();
    // An angle of 90 gives 90 / 180 × 3.141592 = 1.570796. Keep this order of operations, as
    // another could change the last bits.
    const double value = row->angle ? v / 180.0 * kPi : v / row->divisor;
    // The round trip through float drops the extra digits: 0.1 comes back as about 0.10000000149.
    return row->single ? double(float(value)) : value;
}

void CIDialogFrame::Slider_ValueChanged(QSlider* slider) {
    const SliderRow* row = RowOf(slider->objectName());
    if (!row) return;
    // The label is updated before the preview is requested, and also when the box is unticked. A
    // row whose label is absent from the window is tolerated.
    if (QLabel* label = Label(row->valueLabel)) label->setText(ValueText(*row, slider->value()));
    if (QCheckBox* box = CBPreview(); box && box->isChecked()) RequestPreview();
}

void CIDialogFrame::CBPreview_Action(bool checked) {
    if (checked) RequestPreview();
}

void CIDialogFrame::OK_Action() {
    // What the window shows is what the edit gets, also after moves made
    // with the preview off, or without any preview.
    RaiseUpdateFilter();
    // Reached only after the filter was updated: an exception from RaiseUpdateFilter leaves the
    // answer unset and the window open.
    SetAnswer(true);
    hide();
}

// SetAnswer is not called, so the answer stays as it was before.
void CIDialogFrame::Cancel_Action() { hide(); }

} // namespace kavio
