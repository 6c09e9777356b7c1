// Fixtures of the Core Image edit tests: a setting dialog standing in for
// the filters' own (one slider writing "inputRadius", a preview box, OK and
// a Cancel button), registered under every dialog class name while a
// ScopedTestDialogs lives; a picture view standing in for the editors;
// a driver that acts on the modal dialog once it runs.
#pragma once

#include "core/geometry/Coordinates.h"
#include "coreimage/filters/ZbCoreImageSettingDialog.h"
#include "folderview/panels/single/MivoImgEditor.h"
#include "runtime/Picture.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSlider>
#include <functional>
#include <vector>

namespace kavio::test {

class TestSettingDialog : public ZbCoreImageSettingDialog {
    Q_OBJECT

public:
    explicit TestSettingDialog(const QString& dialogClass);

    QString dialogClass;
    QSlider* slider = nullptr;
    QCheckBox* preview = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    int updates = 0; // UpdateFilter calls
    int inits = 0;

protected:
    void Init(const ZbCoreImage::ZbCIFilterRef& filter) override;
    void UpdateFilter(const ZbCoreImage::ZbCIFilterRef& filter) override;
};

// Registers a TestSettingDialog under every dialog class of the table while
// it lives, and counts the dialogs made.
class ScopedTestDialogs {
public:
    ScopedTestDialogs();
    ~ScopedTestDialogs();
    ScopedTestDialogs(const ScopedTestDialogs&) = delete;
    ScopedTestDialogs& operator=(const ScopedTestDialogs&) = delete;
    int made = 0;
};

// Runs `action` on the modal dialog as soon as it is shown (polling), once.
void WhenModal(std::function<void(TestSettingDialog&)> action);
// Handles events until the preview the dialog asked for has been shown.
void WaitForPreview(const ZbCoreImageSettingDialog& dialog);

// A picture view as the edit sees it: a picture, a selection and counters.
class FakeEditor : public QObject, public MivoImgEditor {
    Q_OBJECT

public:
    Picture picture;
    Coordinates::sRect selection;
    Picture previewOut;
    int previewUpdates = 0;
    int previewEnds = 0;

    Picture GetPreviewOut() override;
    Picture GetPreviewSource() override { return picture; }
    void OnPreviewUpdate(bool) override { ++previewUpdates; }
    void OnImageUpdate(const Picture& pic) override { picture = pic; }
    Picture GetImage() override { return picture; }
    Coordinates::sRect GetSelectionRect() override { return selection; }
    void OnPreviewEnd() override { ++previewEnds; }
};

} // namespace kavio::test
