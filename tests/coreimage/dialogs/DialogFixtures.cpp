#include "DialogFixtures.h"

#include "runtime/RuntimeException.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cmath>
#include <limits>

namespace kavio::test {

namespace {

// Names the protected UpdateFilter through a subclass, so that it can be
// called on any window.
struct UpdateAccess : ZbCoreImageSettingDialog {
    static void Call(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter) {
        void (ZbCoreImageSettingDialog::*update)(const ZbCoreImage::ZbCIFilterRef&) = &UpdateAccess::UpdateFilter;
        (dialog.*update)(filter);
    }
};

} // namespace

void RaiseUpdate(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter) {
    UpdateAccess::Call(dialog, filter);
}

void WhenModal(std::function<void(CIDialogFrame&)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* dialog = qobject_cast<CIDialogFrame*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

double Recorded(const ZbCoreImage::ZbCIFilter& filter, const QString& key) {
    const Variant v = filter.GetSettings()->Lookup(key, Variant());
    return v.IsNil() ? std::numeric_limits<double>::quiet_NaN() : v.DoubleValue();
}

QStringList InputKeys(const ZbCoreImage::ZbCIFilter& filter) {
    QStringList keys;
    for (const Variant& k : filter.GetSettings()->Keys())
        if (k.StringValue().startsWith(QStringLiteral("input"))) keys << k.StringValue();
    return keys;
}

QStringList InputsSet(const ZbCoreImage::ZbCIFilterRef& filter) {
    if (const auto* chain = dynamic_cast<const LoggedHsvChain*>(filter.get())) return *chain->log;
    return InputKeys(*filter);
}

namespace {

// A plain binding that logs its number inputs, or raises for one of them.
class LoggedMember : public ZbCoreImage::ZbCIFilter {
public:
    LoggedMember(const QString& name, int index, std::shared_ptr<QStringList> log, QString failOn)
        : ZbCIFilter("ZbCoreImage.ZbCIFilter"), index_(index), log_(std::move(log)), failOn_(std::move(failOn)) {
        InitWithFilterName(name, name);
    }
    void SetValueForKey(double value, const QString& key) override {
        if (key == failOn_) throw NilObjectException(QStringLiteral("refused ") + key);
        *log_ << QStringLiteral("%1:%2").arg(index_).arg(key);
        ZbCIFilter::SetValueForKey(value, key);
    }
    using ZbCIFilter::SetValueForKey;

private:
    int index_;
    std::shared_ptr<QStringList> log_;
    QString failOn_;
};

} // namespace

LoggedHsvChain::LoggedHsvChain(QString failOn) {
    Filters = {std::make_shared<LoggedMember>(QStringLiteral("CIHueAdjust"), 0, log, failOn),
               std::make_shared<LoggedMember>(QStringLiteral("CIColorControls"), 1, log, failOn)};
}

} // namespace kavio::test
