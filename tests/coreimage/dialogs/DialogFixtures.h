// Fixtures of the setting windows' tests: the table of windows, a way to
// raise a window's UpdateFilter, the modal run's driver, a filter's recorded
// inputs, and a chain whose members log the order their inputs are set in.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"
#include "coreimage/filters/ZbCIFilter.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"
#include "runtime/Picture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <functional>
#include <memory>

namespace kavio::test {

// One setting window as the tests see it.
struct WindowRow {
    const char* name; // the class name, as registered
    std::function<std::unique_ptr<CIDialogFrame>()> make;
    std::function<ZbCoreImage::ZbCIFilterRef()> filter; // a filter it serves
    int height;
    CIDialogs::TextKey title;
    // Each value label's text as the window opens.
    std::vector<std::pair<const char*, const char*>> initialTexts;
    // The inputs the first UpdateFilter sets, in order (InputsSet).
    QStringList setterOrder;
};
// Every window, in the order of the dialog table.
const std::vector<WindowRow>& Windows();
// The row of that class name; nullptr when there is none.
const WindowRow* WindowNamed(const char* name);

// One slider position of one window: the text it shows and the number the
// filter records for it (in member `member` of a chain; -1: the filter).
struct ValueCase {
    const char* window;
    const char* slider;
    int v;
    const char* text;
    const char* input;
    double value;
    int member = -1;
};
// Sets the slider of a new window, checks the text, raises UpdateFilter on
// a new filter and checks the recorded value (gtest expectations).
void CheckValueCase(const ValueCase& c);

// The window's UpdateFilter (protected) with that filter.
void RaiseUpdate(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter);

// Runs `action` once on the modal setting window as soon as it shows.
void WhenModal(std::function<void(CIDialogFrame&)> action);
// Handles the events waiting now (among them a requested preview), then
// waits until the modal window's preview has been shown.
void HandleWaitingEvents();

// The filter's recorded number under `key`; NaN when it has none.
double Recorded(const ZbCoreImage::ZbCIFilter& filter, const QString& key);
// The keys of the recorded inputs ("input..."), in the order recorded.
QStringList InputKeys(const ZbCoreImage::ZbCIFilter& filter);
// The inputs set so far, in order: a LoggedHsvChain's log, else InputKeys.
QStringList InputsSet(const ZbCoreImage::ZbCIFilterRef& filter);

// A w × h opaque picture of black and yellow bars with discs over them.
Picture Scene(int w, int h);
// The filter's result on the picture at full size, drawn over a transparent
// picture of its size.
QImage FullRender(const ZbCoreImage::ZbCIFilterRef& filter, const Picture& picture);
// The mean difference of two images of one size over every component and
// pixel, in levels (0 to 255); 255 for images of different sizes.
double MeanDifference(const QImage& a, const QImage& b);

// The hue, saturation and brightness chain whose two members log each key
// set on them ("0:inputAngle"); a key listed in `failOn` raises instead.
class LoggedHsvChain : public ZbCustomCIHSVAdjust {
public:
    explicit LoggedHsvChain(QString failOn = {});
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};

} // namespace kavio::test
