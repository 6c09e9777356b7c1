// Fixtures of the setting windows' tests: the table of windows, a way to
// raise a window's UpdateFilter, the modal run's driver, a filter's recorded
// inputs, and a chain whose members log the order their inputs are set in.
#pragma once

#include "coreimage/dialogs/CIDialogFrame.h"
#include "coreimage/filters/ZbCIFilter.h"
#include "coreimage/filters/ZbCustomCIHSVAdjust.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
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

// The window's UpdateFilter (protected) with that filter.
void RaiseUpdate(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter);

// Runs `action` once on the modal setting window as soon as it shows.
void WhenModal(std::function<void(CIDialogFrame&)> action);

// The filter's recorded number under `key`; NaN when it has none.
double Recorded(const ZbCoreImage::ZbCIFilter& filter, const QString& key);
// The keys of the recorded inputs ("input..."), in the order recorded.
QStringList InputKeys(const ZbCoreImage::ZbCIFilter& filter);
// The inputs set so far, in order: a LoggedHsvChain's log, else InputKeys.
QStringList InputsSet(const ZbCoreImage::ZbCIFilterRef& filter);

// The hue, saturation and brightness chain whose two members log each key
// set on them ("0:inputAngle"); a key listed in `failOn` raises instead.
class LoggedHsvChain : public ZbCustomCIHSVAdjust {
public:
    explicit LoggedHsvChain(QString failOn = {});
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
};

} // namespace kavio::test
