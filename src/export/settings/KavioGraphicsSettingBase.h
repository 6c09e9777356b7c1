// KavioGraphicsSettingBase: what the picture writer asks of its settings
// dialog. Both calls fill the dialog from the writer, show it modally (as a
// window of its own, or modally within the parent window) and return once it
// has closed: true when the user confirmed, the writer then holding the
// chosen settings; false otherwise, the writer unchanged. The sample may
// still be coming: the dialog shows at once and takes it when it comes.
//
// Main thread only. An error raised while the dialog is filled or shown
// reaches the caller.
#pragma once

#include "runtime/PictureLater.h"

class QWidget;

namespace kavio {

class KavioGraphicsExporter;

class KavioGraphicsSettingBase {
public:
    virtual ~KavioGraphicsSettingBase() = default;
    // A sample that comes as nil: the dialog then shows a picture of its own.
    virtual bool ShowModal(const PictureLaterRef& sample, KavioGraphicsExporter& exporter) = 0;
    virtual bool ShowModalWithIn(QWidget* parent, const PictureLaterRef& sample, KavioGraphicsExporter& exporter) = 0;
};

} // namespace kavio
