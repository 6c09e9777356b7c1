/*
 * Stands in for real filter dialogs and editors so that modal runs can be tested without a user. A
 * slider move asks for a preview, which later writes the slider's value into the filter; OK
 * records an answer and hides, Cancel just hides. A modal run blocks its caller, so WhenModal must
 * be called before it: its timer then fires inside the run and drives the dialog from there.
 */
#include "EditFixtures.h"

#include "coreimage/filters/ZbCIFilter.h"
#include "messages/MC.h"
#include "picture/edit/MPicMng.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace kavio::test {

TestSettingDialog::TestSettingDialog(const QString& name) : dialogClass(name) {
    auto* layout = new QVBoxLayout(this);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    // Set before valueChanged is connected below, so building the dialog asks for no preview.
    slider->setValue(10);
    preview = new QCheckBox(QStringLiteral("preview"), this);
    preview->setChecked(true);
    ok = new QPushButton(QStringLiteral("OK"), this);
    cancel = new QPushButton(MC::Cancel(), this);
    for (QWidget* w : std::initializer_list<QWidget*>{slider, preview, ok, cancel}) layout->addWidget(w);
    connect(slider, &QSlider::valueChanged, this, [this] {
        if (preview->isChecked()) UpdatePreview();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        SetAnswer(true);
        hide();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
}

void TestSettingDialog::Init(const ZbCoreImage::ZbCIFilterRef&) { ++inits; }

void TestSettingDialog::UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) {
    ++updates;
    filter->SetValueForKey(double(slider->value()), QStringLiteral("inputRadius"));
}

ScopedTestDialogs::ScopedTestDialogs() {
    for (const auto& row : ZbCoreImageSettingDialog::DialogTable()) {
        const QString name = row.dialogClass;
        // The factory holds this object's address to count in `made`, so the destructor has to
        // replace each entry with nullptr before the counter goes away.
        ZbCoreImageSettingDialog::RegisterDialogClass(name, [this, name] {
            ++made;
            return std::make_unique<TestSettingDialog>(name);
        });
    }
}

ScopedTestDialogs::~ScopedTestDialogs() {
    for (const auto& row : ZbCoreImageSettingDialog::DialogTable())
        ZbCoreImageSettingDialog::RegisterDialogClass(row.dialogClass, nullptr);
}

void WhenModal(std::function<void(TestSettingDialog&)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        auto* dialog = qobject_cast<TestSettingDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the action, because the action may handle events itself, as
        // WaitForPreview does, and a timer still running would then start the action a second
        // time.
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

void WaitForPreview(const ZbCoreImageSettingDialog& dialog) {
    EXPECT_TRUE(WaitUntil([&dialog] { return !dialog.PreviewPending(); }));
}

Picture FakeEditor::GetPreviewOut() {
    previewOut = picture ? MPicMng::NewMPicture(picture->Width(), picture->Height(), 32, 1, 1) : nullptr;
    return previewOut;
}

} // namespace kavio::test
