// CIDialogFrame: the one frame of the Core Image filters' setting dialogs.
// A window is data (WindowSpec): its title key, its height, its slider rows
// (range, initial value, value text, how the slider's integer becomes the
// filter's number) and its controls in creation order with their rectangles
// and tab indexes. The frame builds the window from that data and handles
// every control the same way:
//   - a slider moved: its value label shows the new value at once; while
//     CBPreview is ticked the preview is rendered again as soon as the
//     events waiting are handled (steps that come during a slow render make
//     one render with the latest values, never one per step);
//   - CBPreview ticked: the preview is rendered once; unticked: nothing;
//   - OK: the sliders are written into the filter, the answer is yes, the
//     window hides (which ends the modal run); Cancel only hides it.
// A window class adds only its data and UpdateFilter: the class test, then
// the filter's setters in its own order, each given Input(slider).
//
// The window: 365 wide, fixed size, modal; it asks for no close, zoom or
// minimise button (a window manager may give them all the same: minimised,
// the window comes back at once, as every modal window does, ModalWindows);
// a window manager's close counts as Cancel. OK is the default button
// (Return); Cancel is captioned MC::Cancel, which the base gives Escape.
// Value texts always use '.' as decimal point, whatever the locale.
//
// Main thread only. Nothing is caught: an exception of a setter or of the
// preview reaches whoever moved the control. The window owns its controls.
#pragma once

#include "coreimage/filters/ZbCoreImageSettingDialog.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <vector>

class QCheckBox;
class QLabel;
class QSlider;

namespace kavio::CIDialogs {

// A caption from the message catalogue (&MC::Radious_c).
using TextKey = QString (*)(const QString&);

// One slider row: the slider, its value label, and how its integer v turns
// into the label's text and the filter's number.
struct SliderRow {
    const char* slider;     // "SlRad"
    const char* valueLabel; // "LbRad"
    int minimum;
    int maximum;
    int initial;
    // The value text: v (angle rows) or v / divisor formatted with this
    // pattern ("0.0", "0.00", "##0.0", "##0.00"); nullptr: v as plain integer.
    const char* pattern;
    // The filter's number is v / divisor, or for an angle row the radians
    // v / 180 × 3.141592; both in double precision.
    double divisor = 1;
    bool angle = false;
    // Whether that number is rounded to single precision on its way.
    bool single = true;
};

enum class ControlKind { Caption, Slider, ValueLabel, PreviewBox, OkButton, CancelButton };

// One control, placed as its rectangle says (left, top, width, height).
struct Control {
    ControlKind kind;
    const char* name; // object name and accessor name
    QRect rect;
    int tabIndex;
    TextKey caption = nullptr; // captions, the check box and buttons
};

struct WindowSpec {
    TextKey title;
    int height;
    std::vector<SliderRow> rows;
    std::vector<Control> controls; // in creation order
    bool composite = false;        // kept as the window property "Composite"
};

constexpr int kWindowWidth = 365;

// The value formatted with a pattern of '#', '0' and one '.': as many
// decimals as the pattern has; '.' as decimal point in every locale.
QString FormatByPattern(double value, const char* pattern);

// Control helpers for the window tables.
inline Control Caption(const char* name, QRect rect, int tab, TextKey key) {
    return {ControlKind::Caption, name, rect, tab, key};
}
inline Control SliderAt(const char* name, QRect rect, int tab) { return {ControlKind::Slider, name, rect, tab}; }
inline Control ValueAt(const char* name, QRect rect, int tab) { return {ControlKind::ValueLabel, name, rect, tab}; }
Control PreviewAt(QRect rect, int tab);
Control OkAt(const char* name, QRect rect, int tab);
Control CancelAt(const char* name, QRect rect, int tab);

} // namespace kavio::CIDialogs

namespace kavio {

class CIDialogFrame : public ZbCoreImageSettingDialog {
    Q_OBJECT

public:
    ~CIDialogFrame() override;

    const CIDialogs::WindowSpec& Spec() const { return spec_; }

    // The controls by name; nullptr for a name the window lacks.
    QSlider* Slider(const char* name) const;
    QLabel* Label(const char* name) const;
    QPushButton* Button(const char* name) const;
    QCheckBox* CBPreview() const;
    QLabel* Label1() const { return Label("Label1"); }
    QLabel* Label2() const { return Label("Label2"); }
    QLabel* Label3() const { return Label("Label3"); }
    QLabel* Label4() const { return Label("Label4"); }
    QPushButton* PushButton1() const { return Button("PushButton1"); }
    QPushButton* PushButton2() const { return Button("PushButton2"); }

    // The number the filter gets from that row's slider as it stands (see
    // SliderRow). KeyNotFoundException for a name no row has.
    double Input(const char* slider) const;
    // The row's value text for v.
    static QString ValueText(const CIDialogs::SliderRow& row, int v);

protected:
    explicit CIDialogFrame(const CIDialogs::WindowSpec& spec);

    // The filter as the window's class, or nullptr (nullptr, another class).
    template <class F>
    static F* As(const ZbCoreImage::ZbCIFilterRef& filter) {
        return dynamic_cast<F*>(filter.get());
    }

private:
    // Title and window properties.
    void Layout();
    // The controls in creation order, then the tab order.
    void CreateControls();
    QWidget* MakeControl(const CIDialogs::Control& control);
    const CIDialogs::SliderRow* RowOf(const QString& slider) const;

    void Slider_ValueChanged(QSlider* slider);
    void CBPreview_Action(bool checked);
    void OK_Action();
    void Cancel_Action();

    const CIDialogs::WindowSpec& spec_;
};

} // namespace kavio
