/*
 * Helpers for testing the filter setting windows without a user. WhenModal is called before the
 * window opens; its timer then fires inside the window's own event loop and hands the window to
 * the test's action. CheckValueCase makes a window, moves one slider, and passes a fresh filter
 * through RaiseUpdate to read back what the window recorded. Scene, FullRender and MeanDifference
 * give a picture, its filtered form and a distance for comparing previews, while LoggedHsvChain
 * logs the inputs its members receive.
 */
#include "DialogFixtures.h"

#include "coreimage/filters/ZbCICustom.h"
#include "coreimage/filters/ZbCIFilterApplier.h"
#include "runtime/RuntimeException.h"
#include "support/TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace kavio::test {

namespace {

// Names the protected UpdateFilter through a subclass, so that it can be
// called on any window.
struct UpdateAccess : ZbCoreImageSettingDialog {
    static void Call(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter) {
        // The address must be named through UpdateAccess, but its type is still a member of the
        // base window, so it applies to a dialog that is no UpdateAccess.
        void (ZbCoreImageSettingDialog::*update)(const ZbCoreImage::ZbCIFilterRef&) = &UpdateAccess::UpdateFilter;
        (dialog.*update)(filter);
    }
};

} // namespace

void RaiseUpdate(ZbCoreImageSettingDialog& dialog, const ZbCoreImage::ZbCIFilterRef& filter) {
    UpdateAccess::Call(dialog, filter);
}

void WhenModal(std::function<void(CIDialogFrame&)> action) {
    // One action waits at a time: one left over by a test whose window
    // never showed must not act in the next test's.
    static QPointer<QTimer> waiting;
    // The QPointer turns null once its timer is deleted, so this deletes a live leftover or
    // nothing.
    delete waiting.data();
    auto* timer = new QTimer(qApp);
    waiting = timer;
    timer->setInterval(5);
    QElapsedTimer since;
    since.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, since] {
        auto* dialog = qobject_cast<CIDialogFrame*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (since.elapsed() > 60000) {
                ADD_FAILURE() << "no setting window showed";
                timer->deleteLater();
            }
            return;
        }
        // Stopped before the action runs: the action may process events, and another tick would
        // run it a second time.
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

const WindowRow* WindowNamed(const char* name) {
    for (const WindowRow& row : Windows())
        if (qstrcmp(row.name, name) == 0) return &row;
    return nullptr;
}

void CheckValueCase(const ValueCase& c) {
    SCOPED_TRACE(std::string(c.window) + " " + c.slider + " at " + std::to_string(c.v));
    const WindowRow* row = WindowNamed(c.window);
    ASSERT_NE(row, nullptr);
    const auto dialog = row->make();
    QSlider* slider = dialog->Slider(c.slider);
    ASSERT_NE(slider, nullptr);
    slider->setValue(c.v);
    // A slider clamps what it is given, so a value out of range would silently test another
    // position.
    ASSERT_EQ(slider->value(), c.v) << "inside the slider's range";
    // SlRad pairs with LbRad: only the first two letters differ.
    const QByteArray label = "Lb" + QByteArray(c.slider).mid(2);
    ASSERT_NE(dialog->Label(label.constData()), nullptr);
    EXPECT_EQ(dialog->Label(label.constData())->text(), QString::fromLatin1(c.text));

    const ZbCoreImage::ZbCIFilterRef filter = row->filter();
    RaiseUpdate(*dialog, filter);
    const ZbCoreImage::ZbCIFilter* holder = filter.get();
    // An index of 0 or more requires the row's filter to be a ZbCICustom; the value is then read
    // from that member.
    if (c.member >= 0) holder = static_cast<ZbCICustom&>(*filter).Members()[size_t(c.member)].get();
    EXPECT_EQ(Recorded(*holder, QString::fromLatin1(c.input)), c.value);
}

Picture Scene(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    // At least 1, or the loop below would never advance for a width under 10. At 2000 the bars are
    // 200 wide and start at 0, 400, 800 and so on.
    const int bar = std::max(1, w / 10);
    for (int x = 0; x < w; x += 2 * bar) p.fillRect(QRect(x, 0, bar, h), QColor(255, 255, 0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(w * 0.15, h * 0.2, w * 0.3, h * 0.3));
    p.setBrush(QColor(40, 90, 230));
    p.drawEllipse(QRectF(w * 0.55, h * 0.5, w * 0.25, h * 0.35));
    p.end();
    return PictureObject::FromImage(image, 72, 72, 32, false);
}

QImage FullRender(const ZbCoreImage::ZbCIFilterRef& filter, const Picture& picture) {
    ZbCoreImage::ZbCIFilterApplier applier(picture, filter);
    QImage clear(picture->Image().size(), QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    const Picture target = PictureObject::FromImage(clear);
    applier.ExecuteFilter(target, true);
    return target->Image();
}

// The average difference per channel byte, from 0 to 255: one channel of four off by 8 everywhere
// gives 2. Images of different size count as the farthest apart.
double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = x.constScanLine(row);
        const auto* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4);
}

void HandleWaitingEvents() {
    QCoreApplication::processEvents();
    // A preview asked for shows once its computation has ended.
    if (auto* dialog = qobject_cast<ZbCoreImageSettingDialog*>(QApplication::activeModalWidget())) {
        EXPECT_TRUE(WaitUntil([dialog] { return !dialog->PreviewPending(); }));
    }
}

// NaN for an input not recorded: it equals no number, so a comparison with an expected value
// fails.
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

// A LoggedHsvChain answers with its log, entries of member index and key in the order set; other
// filters answer with their recorded input keys.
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
        // Thrown before the log and the base class are reached, so a refused input leaves no trace
        // in either.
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
    // Both members write to one log, which shows the order of inputs across them.
    Filters = {std::make_shared<LoggedMember>(QStringLiteral("CIHueAdjust"), 0, log, failOn),
               std::make_shared<LoggedMember>(QStringLiteral("CIColorControls"), 1, log, failOn)};
}

} // namespace kavio::test
